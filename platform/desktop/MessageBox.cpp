#include "platform/desktop/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

MessageBox::Handler& handlerSlot()
{
    static MessageBox::Handler handler;
    return handler;
}

QMessageBox::StandardButton standardButton(MessageBox::Result result)
{
    switch (result) {
    case MessageBox::Ok: return QMessageBox::Ok;
    case MessageBox::Cancel: return QMessageBox::Cancel;
    case MessageBox::Abort: return QMessageBox::Abort;
    case MessageBox::Retry: return QMessageBox::Retry;
    case MessageBox::Ignore: return QMessageBox::Ignore;
    case MessageBox::Yes: return QMessageBox::Yes;
    case MessageBox::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(int icon)
{
    switch (icon) {
    case MessageBox::Critical: return QMessageBox::Critical;
    case MessageBox::Question: return QMessageBox::Question;
    case MessageBox::Exclamation: return QMessageBox::Warning;
    case MessageBox::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A box shown during a long action must not carry the hourglass: the user is asked something.
class NormalPointer {
public:
    NormalPointer() : m_active(QApplication::overrideCursor() != nullptr)
    {
        if (m_active)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalPointer()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
    }
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;

private:
    bool m_active;
};

MessageBox::Result showRealBox(const MessageBox::Request& request)
{
    const NormalPointer pointer;
    QMessageBox box(boxIcon(request.icon), request.title, request.text, QMessageBox::NoButton, request.parent);
    const QList<MessageBox::Result> answers = request.answers();
    QList<QAbstractButton*> buttons;
    for (MessageBox::Result answer : answers)
        buttons.append(box.addButton(standardButton(answer)));
    box.setDefaultButton(static_cast<QPushButton*>(buttons.at(request.defaultButton)));
    // Escape answers like the close box: Cancel where there is one, OK on a lone OK button;
    // Abort/Retry/Ignore and Yes/No must be answered with a button.
    if (answers.contains(MessageBox::Cancel))
        box.setEscapeButton(buttons.at(answers.indexOf(MessageBox::Cancel)));
    else if (answers.size() == 1)
        box.setEscapeButton(buttons.first());
    box.exec();
    const int index = buttons.indexOf(box.clickedButton());
    return index >= 0 ? answers.at(index) : request.defaultAnswer();
}

} // namespace

QList<MessageBox::Result> MessageBox::Request::answers() const
{
    switch (buttons) {
    case OkCancel: return {Ok, Cancel};
    case AbortRetryIgnore: return {Abort, Retry, Ignore};
    case YesNoCancel: return {Yes, No, Cancel};
    case YesNo: return {Yes, No};
    case RetryCancel: return {Retry, Cancel};
    default: return {Ok};
    }
}

MessageBox::Result MessageBox::Request::defaultAnswer() const
{
    const QList<Result> all = answers();
    return all.at(qBound(0, defaultButton, int(all.size()) - 1));
}

QString MessageBox::defaultTitle() { return QStringLiteral("Vantor"); }

MessageBox::Result MessageBox::show(const QString& text, int style, const QString& title, QWidget* parent)
{
    Request request;
    request.text = text;
    request.title = title.isEmpty() ? defaultTitle() : title;
    request.buttons = (style & ButtonsMask) <= RetryCancel ? style & ButtonsMask : OkOnly;
    const int icon = style & IconMask;
    request.icon = icon <= Information ? icon : 0;
    request.defaultButton = qMin((style & DefaultMask) >> 8, int(request.answers().size()) - 1);
    request.parent = parent;

    // A copy: a handler may replace itself while it answers.
    const Handler handler = handlerSlot();
    return handler ? handler(request) : showRealBox(request);
}

MessageBox::Handler MessageBox::setHandler(Handler handler)
{
    Handler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

MessageBoxRecorder::MessageBoxRecorder()
{
    m_previous = MessageBox::setHandler([this](const MessageBox::Request& request) {
        m_requests.append(request);
        if (m_answers.empty())
            return request.defaultAnswer();
        const MessageBox::Result result = m_answers.front();
        m_answers.pop_front();
        return result;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { MessageBox::setHandler(std::move(m_previous)); }

} // namespace platform
