#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// A raised 3-D panel that shows either its caption or a percentage gauge: the well is flooded
// from the left (horizontal) or from the bottom (vertical) and the percentage is written across it.
class GaugePanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int floodPercent READ floodPercent WRITE setFloodPercent)
public:
    enum class FloodType { None, Horizontal, Vertical };

    explicit GaugePanel(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    FloodType floodType() const { return m_floodType; }
    void setFloodType(FloodType type);
    int floodPercent() const { return m_percent; }
    void setFloodPercent(int percent); // clamped to 0..100
    QColor floodColor() const { return m_floodColor; }
    void setFloodColor(const QColor& color);
    bool floodShowPercent() const { return m_showPercent; }
    void setFloodShowPercent(bool show);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& color);

    // The text the panel shows: "42%" while it floods with the percentage shown, else the caption.
    QString text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    FloodType m_floodType = FloodType::None;
    int m_percent = 0;
    QColor m_floodColor{0x00, 0x00, 0x80};
    QColor m_backColor{0xC0, 0xC0, 0xC0};
    bool m_showPercent = true;
};

} // namespace platform
