#pragma once
// The "Chapters & Acts" list: the headings of a manuscript with their word estimates; a row
// chosen reports its item. Knows nothing of editors.

#include "services/editor/DocumentOutlineService.h"

#include <QWidget>

class QListWidget;
class QStackedLayout;

namespace mirefell {

class DocumentOutlineListView : public QWidget {
    Q_OBJECT
public:
    DocumentOutlineListView(std::vector<DocumentOutlineItem> items, QString emptyMessage, QString actionLabel,
                            QWidget* parent = nullptr);

    void setItems(std::vector<DocumentOutlineItem> items);
    void setLoading(bool loading);
    const std::vector<DocumentOutlineItem>& items() const { return m_items; }
    QListWidget* list() const { return m_list; }
    bool isShowingEmptyState() const;
    // "Chapter 3 - 2,430 words"
    static QString rowSubtitle(const DocumentOutlineItem& item);

signals:
    void selected(const mirefell::DocumentOutlineItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* rowContent(const DocumentOutlineItem& item) const;

    std::vector<DocumentOutlineItem> m_items;
    QString m_emptyMessage;
    QString m_actionLabel;
    QStackedLayout* m_stack;
    QListWidget* m_list;
    QWidget* m_empty;
    QWidget* m_loading;
};

} // namespace mirefell
