#pragma once

// What the design-mode tests share: the demo installation in design mode, the real engine
// registered, design mode installed, message boxes answered by a recorder, and each test's
// program ended with nothing left to save.

#include "DemoInstall.h"

#include "platform/desktop/MessageBox.h"

#include <memory>

class DesignSession {
public:
    // initTestCase: false with the reason in `error`.
    bool prepare(QString* error);
    // init and cleanup of each test.
    void begin();
    void end();

    DemoInstall& demo() { return *m_demo; }
    platform::MessageBoxRecorder& boxes() { return *m_boxes; }

private:
    std::unique_ptr<DemoInstall> m_demo;
    std::unique_ptr<platform::MessageBoxRecorder> m_boxes;
};
