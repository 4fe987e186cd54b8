#include "waitpane/GageAnimation.h"

QString GageAnimation::pleaseWaitText() { return QStringLiteral("Please Wait ....."); }

QString GageAnimation::loadingText() { return QStringLiteral("Loading Vantor"); }

int GageAnimation::tick()
{
    if (m_interval == 0)
        return 0;
    m_percent = m_counter; // so the first tick shows 0
    ++m_counter;
    // The timer slows down as start-up takes longer and gives up just short of full.
    if (m_counter == 99)
        m_interval = 0;
    if (m_counter == 50)
        m_interval = 1000;
    if (m_counter == 70)
        m_interval = 2000;
    if (m_counter == 90)
        m_interval = 3000;

    switch (m_frame) {
    case 1:
        m_label = pleaseWaitText();
        m_frame = 2;
        break;
    case 5:
        m_label = loadingText();
        m_frame = 6;
        break;
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
        ++m_frame;
        break;
    default: // frame 8 or the starting picture
        m_frame = 1;
        break;
    }
    return m_interval;
}

void GageAnimation::close()
{
    m_interval = 0;
    m_percent = 100;
}
