#pragma once

#include <QList>
#include <QString>

#include <deque>
#include <functional>

class QWidget;

namespace platform {

// The program's message boxes. The style combines one button set, one icon and one default
// button, with the values the stored texts and callers use (OkCancel | Question = 33).
// Every box goes through one replaceable handler so tests can answer boxes without a screen.
class MessageBox {
public:
    enum Style : int {
        OkOnly = 0,
        OkCancel = 1,
        AbortRetryIgnore = 2,
        YesNoCancel = 3,
        YesNo = 4,
        RetryCancel = 5,
        Critical = 16,
        Question = 32,
        Exclamation = 48,
        Information = 64,
        DefaultButton1 = 0,
        DefaultButton2 = 256,
        DefaultButton3 = 512,
    };
    static constexpr int ButtonsMask = 0x7;
    static constexpr int IconMask = 0x70;
    static constexpr int DefaultMask = 0x300;

    enum Result : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

    struct Request {
        QString text;
        QString title; // as shown: "Vantor" when the caller gave none
        int buttons = OkOnly; // one of OkOnly .. RetryCancel
        int icon = 0; // 0, Critical, Question, Exclamation or Information
        int defaultButton = 0; // 0-based position among the box's buttons
        QWidget* parent = nullptr;

        QList<Result> answers() const; // the buttons, left to right
        Result defaultAnswer() const;
    };
    using Handler = std::function<Result(const Request&)>;

    // Shows a modal box and returns the button pressed.
    static Result show(const QString& text, int style = OkOnly, const QString& title = QString(),
                       QWidget* parent = nullptr);
    // Replaces the box; an empty handler restores the real one. Returns the previous handler.
    static Handler setHandler(Handler handler);
    static QString defaultTitle();
};

// Answers every box while it lives: records each request and replies with the next scripted
// answer, or with the box's default button when no answer is left.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void answer(MessageBox::Result result) { m_answers.push_back(result); }
    const QList<MessageBox::Request>& requests() const { return m_requests; }
    int count() const { return int(m_requests.size()); }
    const MessageBox::Request& last() const { return m_requests.back(); }
    void clear() { m_requests.clear(); }

private:
    MessageBox::Handler m_previous;
    std::deque<MessageBox::Result> m_answers;
    QList<MessageBox::Request> m_requests;
};

} // namespace platform
