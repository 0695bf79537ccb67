#pragma once
// The editor screen's one tool row: the tool strip (undo, find, spacing...), the formatting
// controls and the screen's menus share a single row, so the page keeps the height. When the
// row runs short the formatting menus fold into "Format", then the formatting controls take a
// second row; past that the tool strip scrolls sideways.

#include <QWidget>

class QHBoxLayout;

namespace mirefell {

class EditorFormattingBar;

class EditorToolStrip : public QWidget {
    Q_OBJECT
public:
    explicit EditorToolStrip(QWidget* parent = nullptr);

    // In row order: the tool strip, the formatting controls, (room), the screen's menus, and
    // one slot the host may fill (the version history button).
    void setToolSection(QWidget* section);
    void setFormattingBar(EditorFormattingBar* bar);
    void addMenuWidget(QWidget* widget);
    void setHostWidget(QWidget* widget);
    QWidget* hostWidget() const { return m_host; }
    bool isTwoRows() const { return m_twoRows; }

    // Chooses the variants for the room the row has; run on resize and when a part shows or hides.
    void fit();
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setTwoRows(bool two);

    QHBoxLayout* m_row;
    QHBoxLayout* m_second;
    QHBoxLayout* m_menus;
    QWidget* m_section = nullptr;
    EditorFormattingBar* m_formatting = nullptr;
    QWidget* m_host = nullptr;
    bool m_fitting = false;
    bool m_twoRows = false;
};

} // namespace mirefell
