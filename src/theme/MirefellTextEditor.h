#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace mirefell {

// The styled multi-line text editor of forms: body text 8 px inside a rounded box of the window
// background with a light edge, at least `minHeight` tall (the inset included), and spoken by
// assistive technologies as `label`.
class MirefellTextEditor : public QWidget {
    Q_OBJECT
public:
    explicit MirefellTextEditor(const QString& label, double minHeight = 140, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    QString text() const;
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPlainTextEdit* m_editor;
};

} // namespace mirefell
