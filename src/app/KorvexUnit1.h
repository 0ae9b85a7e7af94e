#pragma once

#include "app/MouseWheelHook.h"
#include "app/ReadyFiles.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderCallBack.h"
#include "ui/FormBase.h"
#include "ui_KorvexUnit1.h"

#include <functional>
#include <memory>
#include <string>

class QCloseEvent;
class QMouseEvent;
class QProgressBar;
class QResizeEvent;
class QShowEvent;
class TBatchWorker;
class TMainWindowBatchLink;
class TOpenDialog;
class TTaskbar;
class TTranscoderJobs;

// The main window: sources, profiles, the start button with the progress bars, results and the
// after-all choice, in the numbered steps of its labels.
class TForm1 : public TFormBase<QWidget>, public Ui_TForm1, public TTranscoderCallBack {
    Q_OBJECT
public:
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;

    // The form's mouse-wheel event, also raised by the log window: a turn over one of the lists
    // or the log scrolls that control, whichever control has the focus.
    void FormMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, const QPoint& MousePos,
                        bool& Handled);

    // Components of the design that have no widget.
    TOpenDialog* OpenDialog1;
    QObject* ApplicationEvents1;

    // The job runner's callbacks, on the worker thread: the batch takes them.
    bool ReportProgress(int percent) override;
    void ReportOutput(std::string text) override;
    void Dispatch(TMessage& message) override;

    // A termination signal: a running batch is stopped as the cancel stops it, and the program
    // ends without closing this window, so nothing is saved.
    void TerminateOnSignal();

    // Lifecycle.
    void FormShow(QObject* sender);
    void FormCloseQuery(QObject* sender, bool& canClose);
    void FormClose(QObject* sender);
    void ApplyLanguage(const std::string& code);
    void ActionHelpExecute(QObject* sender);

    // Batch.
    void ButtonProcessClick(QObject* sender);
    bool ChooseOutputFolder();
    void SetIdleState(bool idle);
    void CountCheckedProfiles();

    // Progress display.
    void UpdateProcessCaption();
    QString FitTextToBar(QProgressBar* bar, const QString& text, bool cutAfterHead, int headLength,
                         int tailLength);

    // Source and profile lists.
    void UpdateSourceButtons();
    void UpdateProfileButtons();
    void ListBox1Click(QObject* sender);
    void ButtonDeleteDragDrop(QObject* source);
    void ListBox1DragDrop(QObject* source, QPoint drop);
    void ListBox1EndDrag(bool accepted, QPoint screenPoint);
    void ActionAddSourceExecute(QObject* sender);
    void ActionDeleteSourceExecute(QObject* sender);
    void ActionClearSrcExecute(QObject* sender);
    void ActionPlayExecute(QObject* sender);
    void ActionInfoExecute(QObject* sender);
    void PopupMenuSourcePopup(QObject* sender);
    void PopupMenu1Popup(QObject* sender);
    void N1Click(QObject* sender);
    void N2Click(QObject* sender);
    void MItemExpandAllClick(QObject* sender);
    void MItemCollapseAllClick(QObject* sender);
    void MItemHideClick(QObject* sender);
    void N12Click(QObject* sender);
    void ListViewPresetsItemChecked(int item);
    void CheckBoxResultFolderClick(QObject* sender);
    void Button1Click(QObject* sender);
    void CheckBoxWindowClick(QObject* sender);
    void ApplicationEvents1Minimize(QObject* sender);
    void ApplicationEvents1Restore(QObject* sender);
    int SplitterBottomCanResize(int height) const;
    int SplitterTopCanResize(int height) const;

    // Results list.
    void RefreshResults();
    void ActionOpenResExecute(QObject* sender);
    void ActionPlayResExecute(QObject* sender);
    void ActionInfoResExecute(QObject* sender);
    void ActionEmailExecute(QObject* sender);
    void ActionFolderExecute(QObject* sender);
    void ActionRemoveExecute(QObject* sender);
    void ActionClearExecute(QObject* sender);
    void PopupMenuResultsPopup(QObject* sender);
    // The post-actions over the produced files first to last (inclusive); a range outside the
    // list does nothing. With the flag set only the entries of that post-action count.
    void SendResultsByEmail(int first, int last, bool onlyEmail);
    void ShowResultsInFolders(int first, int last, bool onlyFolder);
    void FormResize(QObject* sender);

    // Play and information commands on one file (a full path).
    void PlayFile(const QString& file);
    void ShowFileInfo(const QString& file);

    // Help menu.
    void ActionAboutExecute(QObject* sender);

    // After-all choice.
    void ActionChangeAfterAllExecute(QObject* Sender);
    void sLabelAfterAllClick(QObject* Sender);
    void SaveDebugLog();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateNonVisualComponents();

    // Constructor steps after the design is built, in their order.
    void ConstructMainWindow();
    void InitialiseFields();
    void CreateTranscoder();
    void CreateBatchWorker();
    void LoadProfiles();
    void BuildProfileList();
    void AddProfileItem(int profileIndex, int groupId);
    void AddCommandLineFiles();
    void ResetAfterAllChoice();
    void ShowCustomAfterAction();
    void ShowPowerActions();
    void ConnectAfterAllHandlers();
    bool AfterAllLabelEvent(QEvent* event);
    void RunCustomAfterAction();
    void CloseAndTerminate();
    static bool WriteTextFile(const std::string& path, const std::string& data);
    void ConnectHandlers();
    void CreateTaskbar();
    void DestroyMainWindow();
    void DestroyBatchWorker();
    void ShowCommandLineHelp(QWidget* form);
    // Hidden mode runs unattended, where no one would close a help window: the same text goes
    // to stdout.
    void PrintCommandLineHelp();
    void ShowAfterAllChoice();
    static void SetPanelHeight(QWidget* panel, int height);

    // Batch.
    bool CheckOutputFolder();
    void StartBatch();
    void PassOnExitCode();
    void WMStartOrQuit(TMessage& message);
    void WMJobErrorPrompt(TMessage& message);

    // Progress display.
    void WMJobStart(TMessage& message);
    void WMJobProgress(TMessage& message);
    void WMProcessingDone(TMessage& message);

    // Source list.
    int SelectedSourceRow() const;
    int SourceRowAt(QPoint point) const;
    void DeleteDraggedRow();
    void ActOnSelectedSource(void (TForm1::*action)(const QString&));
    void SetAllTicks(bool ticked);
    void ChangeAllGroupStates(unsigned flag, bool set);
    void WMDropFiles(TMessage& message);
    void WMMoveSize(TMessage& message);
    bool SourceListEvent(QEvent* event);
    bool DeleteButtonEvent(QEvent* event);
    void ListBox1MouseDown(QMouseEvent* event);
    bool ListBox1MouseMove(QMouseEvent* event);

    // Results list.
    void FillResultsList();
    void ConnectResultsList();
    bool ResultsListEvent(QEvent* event);
    void ListBoxResultsMouseDown(QPoint point);
    QStringList SelectedResultPaths() const;
    void ActOnSelectedResults(const std::function<void(const QString&)>& act);
    bool InResultsRange(int first, int last) const;
    void WMResultsChanged(TMessage& message);
    void WMSendResults(TMessage& message);
    void WMShowResultFolders(TMessage& message);

    // After-all choice.
    void RunAfterAllAction();

    // GUI thread only, as every field here: the batch's own state is in batch_.
    // No batch runs: set at the end of start-up and by the end-of-batch message, cleared by the
    // click that starts a batch. The start button cancels while it is false, whatever its caption.
    bool IsIdle = false;
    int CheckedProfileCount = 0;
    QPoint DragStartPoint;
    std::unique_ptr<TReadyFiles> ReadyFiles;
    double JobStartTime = 0;
    QString CurrentProfileTitle;
    QString CurrentFileName;

    TTaskbar* Taskbar1 = nullptr;
    // The job runner, owned here and reached through the global pointer.
    std::unique_ptr<TTranscoder> transcoder_;
    // The batch with what it reads and where it reports, released before what they refer to.
    std::unique_ptr<TTranscoderJobs> jobs_;
    std::unique_ptr<TMainWindowBatchLink> batchLink_;
    std::unique_ptr<TBatchWorker> batch_;
    bool dragPending_ = false;
};

extern TForm1* Form1;
