#pragma once
// The editor screen's one tool row: the tool strip (undo, find, spacing...), the formatting
// controls, the page layout actions of the paged editor and the screen's menus share a single
// row, so the page keeps the height. When the row runs short the page actions drop their
// caption, then their texts, then the formatting menus fold into "Format"; past that the tool
// strip scrolls sideways.

#include <QWidget>

#include <map>
#include <utility>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace mirefell {

class EditorFormattingBar;

// "Page Layout" with "Page Setup" and "Apply Standard Manuscript Format". Short of room the
// caption goes first, then the buttons show their symbols only (their texts stay their
// accessible names and tooltips).
class PageWorkflowActions : public QWidget {
    Q_OBJECT
public:
    enum class Variant { captioned, labelled, symbols };

    explicit PageWorkflowActions(QWidget* parent = nullptr);

    QToolButton* submissionButton() const { return m_submission; }
    Variant variant() const { return m_variant; }
    void setVariant(Variant variant);
    int preferredWidth(Variant variant) const;

signals:
    void pageSetupRequested();
    void submissionLayoutRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    // A button's width in a style it may not show. Measuring means switching the button's style
    // for a moment, which asks the row to lay out again; so each width is measured once (again
    // only after a change of font, style or language) and a row that fits itself on every
    // layout request comes to rest.
    int buttonWidth(QToolButton* button, Qt::ToolButtonStyle style) const;

    QLabel* m_icon;
    QLabel* m_caption;
    QToolButton* m_setup;
    QToolButton* m_submission;
    Variant m_variant = Variant::captioned;
    mutable std::map<std::pair<const QToolButton*, int>, int> m_measured;
};

class EditorToolStrip : public QWidget {
    Q_OBJECT
public:
    explicit EditorToolStrip(QWidget* parent = nullptr);

    // In row order: the tool strip, the formatting controls, (room), the page actions, the
    // screen's menus, and one slot the host may fill (the version history button).
    void setToolSection(QWidget* section);
    void setFormattingBar(EditorFormattingBar* bar);
    void setPageWorkflow(PageWorkflowActions* actions);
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
    PageWorkflowActions* m_workflow = nullptr;
    QWidget* m_host = nullptr;
    bool m_fitting = false;
    bool m_twoRows = false;
};

} // namespace mirefell
