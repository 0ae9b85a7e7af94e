#pragma once

#include <QString>

class QObject;

// The VCL class a component stands for ("TLabel", "TListBox", "TAction", "TMenuItem", "TForm2"):
// its `vclClass` property where the design sets one (one Qt class serving two VCL classes),
// else our own T-class name, else the VCL class of its Qt class. Empty for null.
QString VclClassName(const QObject* component);

// Whether the component's VCL class is `vclClass` or descends from it ("TCustomEdit",
// "TWinControl", "TControl", ...).
bool InheritsVcl(const QObject* component, const QString& vclClass);
