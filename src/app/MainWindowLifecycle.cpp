// The main window's life: the start-up work of its constructor, the geometry restored when it
// is shown and saved when it closes, and the release of its working objects.
#include "app/KorvexUnit1.h"

#include "app/CommandLineReport.h"
#include "app/LanguageChoice.h"
#include "app/ParameterBinding.h"
#include "app/PowerManagement.h"
#include "app/ReadyFiles.h"
#include "app/Termination.h"
#include "appstrings/Appstrings.h"
#include "engine/ProfileFolder.h"
#include "engine/Transcoder.h"
#include "platform/Paths.h"
#include "platform/StderrLine.h"
#include "platform/StringUtils.h"
#include "settings/Parameters.h"
#include "ui/Component.h"
#include "ui/Messages.h"
#include "ui/QtText.h"
#include "ui/SectionLock.h"
#include "ui/Taskbar.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Lays the label over the bar. It becomes the bar's child inside a layout with no margins, and the
// bar's own text is hidden so only the label shows. The label is cleared and centred on every
// call, but it is moved into the bar only once: a second call finds the bar already its parent and
// adds no second layout.
void PutLabelOnBar(QLabel* label, QProgressBar* bar) {
    label->clear();
    label->setAlignment(Qt::AlignCenter);
    bar->setTextVisible(false);
    if (label->parentWidget() == bar) {
        return;
    }
    label->setParent(bar);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
}

// The height FormClose stores for a panel, which FormShow later hands back to SetPanelHeight.
int PanelHeight(QWidget* panel) {
    return panel->height();
}

// The profile indexes of every section and of the profiles outside any section, each in
// profile order, found in one pass over the profiles.
struct SectionMembers {
    std::vector<std::vector<int>> Grouped;
    std::vector<int> Loose;
};

// A map from each section pointer to its index gives one lookup per profile. A profile whose
// Section is not among the sections lands in neither list. Example: sections A and B with profiles
// 0 (A), 1 (none), 2 (B) and 3 (A) give Grouped {{0,3},{2}} and Loose {1}.
SectionMembers ProfilesBySection(const TKXProfiles& profiles, const TKXSections& sections) {
    std::unordered_map<const TKXSection*, size_t> indexOf;
    for (int s = 0; s < sections.Count(); ++s) {
        indexOf.emplace(sections.Items(s), static_cast<size_t>(s));
    }
    SectionMembers members;
    members.Grouped.resize(static_cast<size_t>(sections.Count()));
    for (int p = 0; p < profiles.Count(); ++p) {
        const TKXSection* section = profiles.Items(p)->Section;
        if (section == nullptr) {
            members.Loose.push_back(p);
        } else if (const auto found = indexOf.find(section); found != indexOf.end()) {
            members.Grouped[found->second].push_back(p);
        }
    }
    return members;
}

} // namespace

// Panels of the vertical layout sit in splitters; their height is the splitter's share.
void TForm1::SetPanelHeight(QWidget* panel, int height) {
    // A panel outside a splitter is resized directly.
    auto* splitter = qobject_cast<QSplitter*>(panel->parentWidget());
    if (splitter == nullptr) {
        panel->resize(panel->width(), height);
        return;
    }
    QList<int> sizes = splitter->sizes();
    const int index = splitter->indexOf(panel);
    // Only a two-pane splitter is handled. The other pane gets what is left of their total, so the
    // splitter keeps its size. Example: sizes {300,100} with the panel at index 1 set to 150 give
    // {250,150}; a height above the total gives the other pane 0.
    if (sizes.size() != 2 || index < 0) {
        return;
    }
    const int total = sizes[0] + sizes[1];
    sizes[index] = height;
    sizes[1 - index] = std::max(0, total - height);
    splitter->setSizes(sizes);
}

// The order of these calls matters. The taskbar must exist before its progress calls, and the
// language is applied before any help text is built. The transcoder and its profiles come before
// BuildProfileList, which reads them. A help request shows or prints the help and asks for
// termination, yet the rest of construction still runs.
void TForm1::ConstructMainWindow() {
    CreateTaskbar();
    ConnectHandlers();
    InitialiseFields();
    Taskbar1->SetProgressMaxValue(100);
    Taskbar1->SetProgressValue(0);
    ApplyLanguage(LanguageCode);
    if (MainParameters->GetValue(ShowHelpID).AsInteger() == 1) {
        if (MainParameters->GetValue(HiddenmodeID).AsInteger() == 1) {
            PrintCommandLineHelp();
        } else {
            ShowCommandLineHelp(this);
        }
        RequestTermination();
    }
    IsIdle = true;
    setWindowTitle(Q(GetMainWindowTitle()));
    DragAcceptFiles(this, true);
    PutLabelOnBar(LabelProgressbar1, ProgressBar1);
    PutLabelOnBar(LabelProgressbar2, ProgressbarTotal);
    CreateTranscoder();
    ReadyFiles = std::make_unique<TReadyFiles>();
    CreateBatchWorker();
    LoadProfiles();
    BuildProfileList();
    ApplyToControls(*MainParameters, "Form1", this);
    UpdateProcessCaption();
    ButtonProcess->setText(Q(SavedProcessCaption));
    AddCommandLineFiles();
    RestoreReadyFiles(*ReadyFiles, Q(MainParameters->GetValue(ReadyFilesListID).AsString()));
    UpdateSourceButtons();
    UpdateProfileButtons();
    RefreshResults();
    ResetAfterAllChoice();
    ShowCustomAfterAction();
    ShowPowerActions();
    // With the help command no batch starts (WMStartOrQuit).
    TellCommandLineOutcome(*ListViewPresets, ListBox1->count(),
                           MainParameters->GetValue(RunAtStartID).AsInteger() == 1 &&
                               !TerminationRequested());
    // The start is posted rather than run here, so its handler runs from the event loop after
    // construction has returned.
    if (MainParameters->GetValue(RunAtStartID).AsInteger() == 1) {
        PostMessage(this, PackStartOrQuit(TStartOrQuit::Start));
    }
}

void TForm1::CreateTaskbar() {
    // The taskbar component has no widget, so the design does not hold it.
    Taskbar1 = new TTaskbar(this);
    Taskbar1->setObjectName(QStringLiteral("Taskbar1"));
}

void TForm1::InitialiseFields() {
    DragStartPoint = QPoint(0, 0);
    JobStartTime = 0;
    CurrentProfileTitle.clear();
    CurrentFileName.clear();
}

// transcoder_ owns the transcoder, and Transcoder is the plain pointer the window works through.
// The window is set as its callback. DestroyMainWindow clears the pointer before it releases the
// owner.
void TForm1::CreateTranscoder() {
    transcoder_ = std::make_unique<TTranscoder>();
    Transcoder = transcoder_.get();
    Transcoder->CallBack = this;
}

void TForm1::LoadProfiles() {
    LoadProfileFiles(*Transcoder, ExecutableDir() + "/Profiles/", WriteStderrLine);
}

// Each section gets one collapsible group, in section order, titled in the interface language.
// Profiles without a section go into one untitled group placed last, which is made only when such
// profiles exist. Each item carries its profile index (AddProfileItem).
void TForm1::BuildProfileList() {
    const TKXSections& sections = *Transcoder->Sections;
    const SectionMembers members = ProfilesBySection(*Transcoder->Profiles, sections);
    ListViewPresets->BeginUpdate();
    for (int s = 0; s < sections.Count(); ++s) {
        const int group = ListViewPresets->AddGroup(
            Q(GetLocalizedTitle(sections.Items(s)->Titles, LanguageCode)));
        ListViewPresets->SetGroupState(group, ListViewPresets->GroupState(group) | lgsCollapsible);
        const int id = ListViewPresets->GroupID(group);
        for (const int p : members.Grouped[static_cast<size_t>(s)]) {
            AddProfileItem(p, id);
        }
    }
    if (!members.Loose.empty()) {
        const int group = ListViewPresets->AddGroup(QString());
        ListViewPresets->SetGroupState(group, lgsCollapsible);
        const int id = ListViewPresets->GroupID(group);
        for (const int p : members.Loose) {
            AddProfileItem(p, id);
        }
    }
    ListViewPresets->EndUpdate();
}

void TForm1::AddProfileItem(int profileIndex, int groupId) {
    const TKXProfile* profile = Transcoder->Profiles->Items(profileIndex);
    ListViewPresets->AddItem(Q(GetLocalizedTitle(profile->Titles, LanguageCode)), groupId,
                             profileIndex);
}

// The command-line files are listed in the order given, and the first row is selected when there
// is any.
void TForm1::AddCommandLineFiles() {
    for (const std::string& file : MainParameters->InputFiles) {
        ListBox1->addItem(Q(file));
    }
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
    }
}

// The label takes the text and tag of the do-nothing item; ShowAfterAllChoice later matches that
// tag against the menu items. Only when the label's parent has no layout is it placed by hand,
// just right of sLabelAfterAllStage and level with it.
void TForm1::ResetAfterAllChoice() {
    sLabelAfterAll->setText(MenuItemNothing->text());
    SetTag(sLabelAfterAll, Tag(MenuItemNothing));
    if (sLabelAfterAll->parentWidget() != nullptr &&
        sLabelAfterAll->parentWidget()->layout() == nullptr) {
        sLabelAfterAll->move(sLabelAfterAllStage->x() + sLabelAfterAllStage->width(),
                             sLabelAfterAllStage->y());
    }
}

// The item is shown only when both the title and the command are non-empty. Otherwise its
// visibility is left as it is.
void TForm1::ShowCustomAfterAction() {
    const std::string title = DataParameters->GetValue(CustomAfterActionTitleID).AsString();
    const std::string command = DataParameters->GetValue(CustomAfterActionCommandID).AsString();
    if (!title.empty() && !command.empty()) {
        MenuItemCustomAction->setText(Q(title));
        MenuItemCustomAction->setVisible(true);
    }
}

// When the query gives no answer, both menu items keep the visibility they were designed with.
void TForm1::ShowPowerActions() {
    if (const auto allowed = QueryPowerAbilities()) {
        MenuItemHibernation->setVisible(allowed->Hibernate);
        MenuItemSuspend->setVisible(allowed->Suspend);
    }
}

// Only a show that the program causes runs FormShow. A spontaneous show from the window system
// does not, so the stored geometry is not applied again then.
void TForm1::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    if (!event->spontaneous()) {
        FormShow(this);
    }
}

// FormCloseQuery can refuse the close, which it does while the window is busy. Otherwise FormClose
// saves the settings before the event is accepted.
void TForm1::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(this, canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose(this);
    event->accept();
    // The main form: closing it ends the program, whatever other window is open.
    RequestTermination();
}

// The minimum height fits both panels and the splitter handle. A stored value of -1 means nothing
// was stored, so the current size or place is kept; a stored left or top below 0 is clamped to 0.
// Maximising comes after the normal size and place have been set.
void TForm1::FormShow(QObject*) {
    setMinimumHeight(PanelBottom->minimumHeight() + PanelMain->minimumHeight() +
                     SplitterBottom->handleWidth());
    const auto stored = [](int id) { return MainParameters->GetValue(id).AsInteger(); };
    const int width = stored(WindowWidthID);
    const int height = stored(WindowHeightID);
    resize(width != -1 ? width : this->width(), height != -1 ? height : this->height());
    const int top = stored(WindowTopID);
    const int left = stored(WindowLeftID);
    // The stored place is the frame's, as the close reads it.
    if (top != -1 || left != -1) {
        MoveFrameTo(
            this, QPoint(left != -1 ? std::max(0, left) : x(), top != -1 ? std::max(0, top) : y()));
    }
    if (MainParameters->GetValue(MaximizedID).AsBoolean()) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    if (const int bottom = stored(BottomPanelHID); bottom != -1) {
        SetPanelHeight(PanelBottom, bottom);
    }
    if (const int topPanel = stored(TopPanelHID); topPanel != -1) {
        SetPanelHeight(PanelTop, topPanel);
    }
    CheckBoxWindowClick(nullptr);
}

// Closing is allowed only while IsIdle is true.
void TForm1::FormCloseQuery(QObject*, bool& canClose) {
    canClose = IsIdle;
}

// Size and place are stored only for a window that is neither minimised nor maximised, so the last
// normal geometry stored stays. The result rows are saved as one text. ReadFromControls copies the
// bound controls into the parameters before Save writes them, and the taskbar progress is cleared
// last.
void TForm1::FormClose(QObject*) {
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        MainParameters->SetValue(WindowWidthID, width());
        MainParameters->SetValue(WindowHeightID, height());
        MainParameters->SetValue(WindowLeftID, x());
        MainParameters->SetValue(WindowTopID, y());
    }
    // A window minimised from maximised keeps both flags in Qt; it is minimised, not maximised.
    MainParameters->SetValue(MaximizedID, windowState().testFlag(Qt::WindowMaximized) &&
                                              !windowState().testFlag(Qt::WindowMinimized));
    MainParameters->SetValue(BottomPanelHID, PanelHeight(PanelBottom));
    MainParameters->SetValue(TopPanelHID, PanelHeight(PanelTop));
    QStringList rows;
    for (int row = 0; row < ListBoxResults->count(); ++row) {
        rows << ListBoxResults->item(row)->text();
    }
    MainParameters->SetValue(ReadyFilesListID, S(ReadyFilesListText(rows)));
    ReadFromControls(*MainParameters, "Form1", this);
    MainParameters->Save();
    Taskbar1->SetProgressState(TTaskBarProgressState::None);
}

// The batch worker is destroyed first, and then the transcoder and the ready-file list are
// released.
void TForm1::DestroyMainWindow() {
    DestroyBatchWorker();
    DragAcceptFiles(this, false);
    Transcoder = nullptr;
    transcoder_.reset();
    ReadyFiles.reset();
}
