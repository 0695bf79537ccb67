#pragma once
// A small drawing of the submission manuscript's title page and first page, so the author can
// check the title page and running header before saving.

#include "viewmodels/SubmissionPreviewContent.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QWidget;

namespace mirefell {

class SubmissionPreviewCard;

class SubmissionPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit SubmissionPreviewView(SubmissionPreviewContent content, QWidget* parent = nullptr);

    void setContent(SubmissionPreviewContent content);
    const SubmissionPreviewContent& content() const { return m_content; }
    void setSelectedPage(SubmissionPreviewPage page);
    // The page the card shows.
    SubmissionPreviewPage shownPage() const;
    bool showsPagePicker() const;
    // A body paragraph broken into the lines of a column `width` wide, every word kept.
    static QStringList wrappedLines(const QString& paragraph, const QFont& font, double width);

private:
    void refresh();

    SubmissionPreviewContent m_content;
    SubmissionPreviewPage m_selectedPage = SubmissionPreviewPage::titlePage;
    QWidget* m_picker = nullptr;
    QButtonGroup* m_pickerButtons = nullptr;
    SubmissionPreviewCard* m_card = nullptr;
};

} // namespace mirefell
