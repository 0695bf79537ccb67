#pragma once
// The bar above the paged editor: the "Page Layout" caption, then "Page Setup" and "Apply
// Standard Manuscript Format" as two pills at its trailing end. When the full texts do not fit
// the width, the pills show their symbols only; their texts stay their tooltips and accessible
// names. The host shows the bar only for the paged editor and never in focus mode.

#include <QWidget>

class QLabel;
class QToolButton;

namespace mirefell {

class PageWorkflowBar : public QWidget {
    Q_OBJECT
public:
    explicit PageWorkflowBar(QWidget* parent = nullptr);

    QToolButton* pageSetupButton() const { return m_setup; }
    QToolButton* submissionButton() const { return m_submission; }
    bool isCompact() const { return m_compact; }
    // The width the bar needs to show the full (false) or the compact (true) variant.
    int requiredWidth(bool compact) const;

    QSize minimumSizeHint() const override;

signals:
    void pageSetupRequested();
    void submissionLayoutRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QLabel* m_symbol;
    QLabel* m_caption;
    QToolButton* m_setup;
    QToolButton* m_submission;
    bool m_compact = false;
};

} // namespace mirefell
