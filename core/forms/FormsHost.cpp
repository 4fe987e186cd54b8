#include "core/forms/FormsHost.h"

#include "core/forms/HBEFront1.h"
#include "core/model/ModelHost.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/MessageLoop.h"
#include "platform/desktop/Pointer.h"

namespace core {

using platform::CommonDialog;
using platform::MessageBox;

// The model hands its styles and answers over in the message boxes' own numbers.
static_assert(MessageStyle::OkOnly == MessageBox::OkOnly && MessageStyle::OkCancel == MessageBox::OkCancel
              && MessageStyle::YesNoCancel == MessageBox::YesNoCancel && MessageStyle::Critical == MessageBox::Critical
              && MessageStyle::Question == MessageBox::Question && MessageStyle::Exclamation == MessageBox::Exclamation
              && MessageStyle::Information == MessageBox::Information);
static_assert(int(Answer::Ok) == MessageBox::Ok && int(Answer::Cancel) == MessageBox::Cancel
              && int(Answer::Yes) == MessageBox::Yes && int(Answer::No) == MessageBox::No);

namespace {

constexpr unsigned SaveFlags = CommonDialog::OverwritePrompt | CommonDialog::HideReadOnly | CommonDialog::PathMustExist;
constexpr unsigned OpenFlags = CommonDialog::FileMustExist | CommonDialog::PathMustExist | CommonDialog::HideReadOnly;

class FormsHost final : public ModelHost {
public:
    // The engine's and the items' messages come without an owner, as a pick's always have.
    void tell(const Message& message) override { MessageBox::show(message.text, message.style, message.title); }

    Answer ask(const Message& question) override
    {
        return Answer(MessageBox::show(question.text, question.style, question.title, HBEFront1::instance()));
    }

    QString chooseFile(const FileQuestion& question) override
    {
        CommonDialog::FileRequest request;
        request.kind = question.save ? CommonDialog::FileKind::Save : CommonDialog::FileKind::Open;
        request.fileName = question.fileName;
        request.title = question.title;
        request.defaultExt = question.defaultExt;
        request.filter = question.filter;
        request.flags = question.save ? SaveFlags : OpenFlags;
        request.parent = HBEFront1::instance();
        // The file dialogs are answered with the normal pointer, whatever runs around them.
        const bool hourglass = platform::HourglassShown();
        if (hourglass)
            platform::RestorePointer();
        const QString chosen = question.save ? CommonDialog::showSave(request) : CommonDialog::showOpen(request);
        if (hourglass)
            platform::ShowHourglass();
        return chosen;
    }

    void showBusy(bool busy) override
    {
        if (busy)
            platform::ShowHourglass();
        else
            platform::RestorePointer();
    }

    void letMessagesRun() override { platform::YieldToMessageLoop(); }
};

} // namespace

void InstallFormsHost()
{
    static FormsHost host;
    SetModelHost(&host);
}

void ShowFileResult(const FileResult& result)
{
    if (!result.message.text.isEmpty())
        MessageBox::show(result.message.text, result.message.style, result.message.title, HBEFront1::instance());
}

} // namespace core
