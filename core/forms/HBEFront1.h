#pragma once

#include "core/forms/ImageList.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;

namespace core {

class KeyedTree;

// The main frame's caption, alone or before " - " and the configuration's name.
inline const QString FrameCaption = QStringLiteral("Vantor 2.02");

// The area right of the configuration tree that holds the model window form; it shows the
// program's background picture until the first model window is shown.
class ClientArea : public QWidget {
    Q_OBJECT
public:
    explicit ClientArea(QWidget* parent = nullptr);
    bool backgroundShown() const { return m_background; }
    void removeBackground();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    bool m_background = true;
};

// The main frame: menus, the tools and components tool bars, the configuration tree panel on the
// left, the model window area and the status bar.
class HBEFront1 : public QMainWindow {
    Q_OBJECT
public:
    explicit HBEFront1(QWidget* parent = nullptr);
    ~HBEFront1() override;

    // The loaded main frame, or null.
    static HBEFront1* instance();

    // Load of the frame: menu entries of design mode, shows the frame, starts the loading
    // display, fills the Configuration menu, builds both tool bars and the tree root.
    void MDIForm_Load();

    void BuildToolbar(int bar);
    void ToolbarCommand(int bar, int index, const QString& key);

    // Status bar panels 1 to 4.
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;

    // Removes the background picture of the model window area (it does not come back).
    void RemoveBackground();

    // Menu and tool commands.
    void mExit_Click();
    void mContents_Click();
    void mAbout_Click();
    void mHelp_Click();
    void mUpgradeMemory_Click();
    void mPrequote_Click();
    void mAddPartNumber_Click();
    void mNew_Click();
    void mOpen_Click();
    void mSave_Click();
    void mSaveAs_Click();
    void mReset_Click();

    // The tool button of a tool bar (1 tools, 2 components) by key; null when there is none.
    QAction* ToolButton(int bar, const QString& key) const;
    int ToolButtonCountOf(int bar) const;

    // Controls of the frame, reached directly by the program's forms.
    QToolBar* tbrTools = nullptr;
    QToolBar* tbrComponents = nullptr;
    QWidget* Picture1 = nullptr;
    QLabel* lblTreeView = nullptr;
    KeyedTree* tvwComponents = nullptr;
    ImageList ilstComponents;
    ImageList ilstTools;
    ClientArea* clientArea = nullptr;
    QStatusBar* sbarStatus = nullptr;

    QMenu* mFile = nullptr;
    QAction* mNew = nullptr;
    QAction* mOpen = nullptr;
    QAction* mSave = nullptr;
    QAction* mSaveAs = nullptr;
    QAction* mSaveModel = nullptr;
    QAction* mExit = nullptr;
    QMenu* mConfiguration = nullptr;
    std::vector<QAction*> mConfigurationItems; // element 0 is the menu's entry 1
    QMenu* mTools = nullptr;
    QAction* mPrequote = nullptr;
    QAction* mUpgradeMemory = nullptr;
    QAction* mAddPartNumber = nullptr;
    QAction* mConstraint = nullptr;
    QAction* mPrice = nullptr;
    QAction* mUpdateDatabase = nullptr;
    QAction* mOptions = nullptr;
    QMenu* mHelp = nullptr;
    QAction* mContents = nullptr;
    QAction* mAbout = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void buildPanels();
    void fillConfigurationMenu();
    void enableCommands();
    void MDIForm_Unload();
    void Form_Resize();
    void configurationItemClicked(int k);
    bool askToCloseConfiguration();
    std::array<QLabel*, 4> m_panels{};
    std::vector<QAction*> m_toolButtons; // tools tool bar, separators included
    std::vector<QAction*> m_componentButtons;
    bool m_unloaded = false;
    bool m_closeAsked = false; // the save question before closing was answered
    bool m_closing = false; // the save question is open
};

} // namespace core
