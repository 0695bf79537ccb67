#pragma once
// The card of one language: its family symbol on a cyan circle, its names, the status capsule, a
// two-line description, the family and writing system, and how many naming conventions and
// phrases it holds. Read-only; it draws the record again whenever a save changes it.

#include "views/worldbuilding/WorldbuildingCardParts.h"

namespace mirefell {
class Language;

class LanguageCard : public RecordView {
    Q_OBJECT
public:
    explicit LanguageCard(const Language& language, QWidget* parent = nullptr);

protected:
    void populate(QWidget* body) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const Language& m_language;
};

} // namespace mirefell
