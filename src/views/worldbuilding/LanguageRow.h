#pragma once
// The row of one language: its family symbol on a cyan circle, its name, family and status, the
// scope badge when the list shows where records live, and in batch mode a tick mark over an
// accent background when ticked. Read-only: the list attaches clicks and menus to it.

#include "views/worldbuilding/WorldbuildingCardParts.h"

namespace mirefell {
class Language;

class LanguageRow : public RecordView {
    Q_OBJECT
public:
    LanguageRow(const Language& language, bool showsSeriesContext, const QString& scopeLabel, bool isBatchSelecting,
                bool isSelectedForBatchTransfer, QWidget* parent = nullptr);

    // The ticked row's background as drawn now (transparent when not ticked).
    QColor resolvedBackground() const;

protected:
    void populate(QWidget* body) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const Language& m_language;
    bool m_showsSeriesContext;
    QString m_scopeLabel;
    bool m_isBatchSelecting;
    bool m_isSelectedForBatchTransfer;
};

} // namespace mirefell
