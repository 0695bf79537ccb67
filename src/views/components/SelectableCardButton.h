#pragma once

#include <QAbstractButton>

namespace mirefell {

// A plain (bezel-less) button made of child widgets: the whole rectangle is clickable, the
// children only draw. Its checked state mirrors the caller's selection so assistive
// technologies report the selected card; clicking never toggles it by itself.
class SelectableCardButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SelectableCardButton(bool isSelected, QWidget* parent = nullptr);

    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    // Makes every child of the button leave the mouse to the button.
    void childEvent(QChildEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirefell
