#pragma once

#include <QString>

namespace core {

// What the model hands up to the program around it and asks of it. The model shows no window:
// the forms supply a ModelHost that shows its messages, asks its questions, runs its file
// dialogs, shows the busy pointer and lets the waiting window messages run. Without one (the
// model alone, as its own tests run it) messages go unseen, a question takes the answer its
// asker names and a file dialog chooses nothing.

// The style of a message or question in the numbers of the program's message boxes: one set of
// buttons plus one icon.
namespace MessageStyle {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int YesNoCancel = 3;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
} // namespace MessageStyle

// The button a question was answered with, numbered as the message boxes number them.
enum class Answer : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// A message or a question: its text, its style and its title ("" for the program's own).
struct Message {
    QString text;
    int style = MessageStyle::OkOnly;
    QString title;
};

// A file dialog of a configuration: save or open, the name it offers, its title, the extension a
// name typed without one gets, and its filter ("Description|*.ext").
struct FileQuestion {
    bool save = false;
    QString fileName;
    QString title;
    QString defaultExt;
    QString filter;
};

class ModelHost {
public:
    virtual void tell(const Message& message) = 0;
    virtual Answer ask(const Message& question) = 0;
    // The file chosen, "" when the dialog was cancelled.
    virtual QString chooseFile(const FileQuestion& question) = 0;
    // The busy pointer while the model works.
    virtual void showBusy(bool busy) = 0;
    // The window messages waiting meanwhile are handled once; the user's input waits.
    virtual void letMessagesRun() = 0;

protected:
    ~ModelHost() = default;
};

// The host from now on (null: none).
void SetModelHost(ModelHost* host);

// The model's side of the host.
void Tell(const Message& message);
Answer Ask(const Message& question, Answer withoutHost);
QString ChooseFile(const FileQuestion& question);
void ShowBusy(bool busy);
void LetMessagesRun();

} // namespace core
