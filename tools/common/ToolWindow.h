#pragma once

#include "core/forms/Cascade.h"
#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "tools/common/ToolSupport.h"

#include "platform/desktop/FormMetrics.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWidget>

namespace tools {

// The skeleton of a product tool window (selection summary, pre-quote, part finder) over a
// widget class Base: a window of its own whose grid follows its size (FitGrid with the window's
// height allowance), that leaves the program's forms when it closes and that joins the refresh
// after every pick.
template <class Base>
class ToolWindow : public Base {
public:
    ToolWindow(QWidget* parent, int heightAllowance) : Base(parent, Qt::Tool), m_heightAllowance(heightAllowance) {}

protected:
    // The grid the window's size governs.
    void setFittedGrid(QWidget* grid) { m_grid = grid; }

    // A command of the window's menu bar, named as its caption.
    QAction* addMenuCommand(const QString& caption)
    {
        QAction* command = this->menuBar()->addAction(caption);
        command->setObjectName(caption);
        return command;
    }

    // Where the window opens and its size in twips; a menu bar comes on top of the height.
    void placeTwips(int left, int top, int width, int height)
    {
        this->move(platform::twipsToPixels(left, this), platform::twipsToPixels(top, this));
        this->resize(platform::twipsToPixels(width, this),
                     platform::twipsToPixels(height, this) + this->menuBar()->sizeHint().height());
    }

    // `refresh` runs at the tool windows' step of the refresh after every pick, from now until
    // the window is unloaded.
    template <class Refresh>
    void joinRefresh(Refresh refresh)
    {
        QObject::connect(&core::Cascade::instance(), &core::Cascade::toolWindowsDue, this, refresh);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        Base::resizeEvent(event);
        FitGrid(this, m_grid, m_heightAllowance);
    }

    void closeEvent(QCloseEvent* event) override
    {
        core::Forms::unload(this);
        event->accept();
    }

    // A window manager gives no focus of its own to an owned tool window it maps.
    void showEvent(QShowEvent* event) override
    {
        Base::showEvent(event);
        this->activateWindow();
    }

private:
    QWidget* m_grid = nullptr;
    int m_heightAllowance = 0;
};

// Shows the tool window of class Form: the loaded one again, as it is, or a new one loaded over
// the main frame.
template <class Form>
void ShowToolWindow()
{
    if (Form* form = core::Forms::find<Form>()) {
        form->show();
        form->raise();
        form->activateWindow();
        return;
    }
    (new Form(core::HBEFront1::instance()))->Form_Load();
}

} // namespace tools
