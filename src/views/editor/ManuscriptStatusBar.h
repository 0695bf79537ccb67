#pragma once
// A one-line strip under the pages: the page count (when known) and a preview of the running
// header, so the author sees at a glance how the pages are headed.

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace mirefell {

class ThemeLabel;

class ManuscriptStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit ManuscriptStatusBar(QWidget* parent = nullptr);

    void setPageCount(std::optional<int> pageCount);
    void setHeader(const QString& left, const QString& center, const QString& right, const QString& documentTitle);

    // The non-empty header texts (not trimmed) with "{page}" shown as "PAGE", joined by " / ";
    // without any, the title, else "No Header".
    static QString headerPreview(const QString& left, const QString& center, const QString& right,
                                 const QString& documentTitle);
    QString pageText() const;
    QString previewText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_pages;
    ThemeLabel* m_pageLabel;
    ThemeLabel* m_preview;
};

} // namespace mirefell
