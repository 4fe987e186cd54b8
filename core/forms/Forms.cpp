#include "core/forms/Forms.h"

#include "core/forms/Cascade.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/frmWindow.h"

#include <QPointer>
#include <QWidget>

namespace core {

namespace {

QList<QPointer<QWidget>>& loaded()
{
    static QList<QPointer<QWidget>> forms;
    forms.removeIf([](const QPointer<QWidget>& form) { return form.isNull(); });
    return forms;
}

} // namespace

FormState& formState()
{
    static FormState state;
    return state;
}

void Forms::add(QWidget* form)
{
    if (form && !loaded().contains(form))
        loaded().append(form);
}

QList<QWidget*> Forms::all()
{
    QList<QWidget*> forms;
    for (const QPointer<QWidget>& form : loaded())
        forms.append(form.data());
    return forms;
}

int Forms::count()
{
    return int(loaded().size());
}

QWidget* Forms::find(const QString& name)
{
    for (const QPointer<QWidget>& form : loaded()) {
        if (form->objectName() == name)
            return form.data();
    }
    return nullptr;
}

void Forms::unload(QWidget* form)
{
    if (!form)
        return;
    loaded().removeAll(form);
    QObject::disconnect(&Cascade::instance(), nullptr, form, nullptr);
    form->hide();
    form->deleteLater();
}

void UnloadSecondaryForms()
{
    for (;;) {
        QWidget* next = nullptr;
        for (QWidget* form : Forms::all()) {
            if (!qobject_cast<HBEFront1*>(form) && !qobject_cast<frmWindow*>(form)) {
                next = form;
                break;
            }
        }
        if (!next)
            return;
        Forms::unload(next);
    }
}

} // namespace core
