#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <vector>

namespace core {

// The program's forms collection: the live forms in the order they were loaded, found by name
// (the widget's object name). A form joins when it is loaded and leaves when it is unloaded or
// destroyed.
class Forms {
public:
    static void add(QWidget* form);
    static QList<QWidget*> all();
    static int count();
    // The first loaded form named `name`, or null (for the tests, which reach forms by name).
    static QWidget* find(const QString& name);
    // The first loaded form of class T, or null.
    template <class T>
    static T* find()
    {
        for (QWidget* form : all()) {
            if (auto* found = qobject_cast<T*>(form))
                return found;
        }
        return nullptr;
    }
    // Unloads a form: it leaves the collection and the refresh cascade at once, is hidden and is
    // deleted once control returns to the event loop (a form may unload itself from one of its
    // own handlers).
    static void unload(QWidget* form);
};

// Unloads every form except the main frame and the window form.
void UnloadSecondaryForms();

// What the program keeps of its forms: the item grid windows the drop buttons opened (element 0
// left empty, one more element per press; a closed window's element is null) and the element
// design mode grabbed last.
struct FormState {
    std::vector<QPointer<QWidget>> ItemGridForms = std::vector<QPointer<QWidget>>(1);
    qint16 ItemGridCount = 0;
    QPointer<QWidget> EditedControl;
};
FormState& formState();

} // namespace core
