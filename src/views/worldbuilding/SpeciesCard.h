#pragma once
// The card of one species: its type tile, names, rarity capsule, a two-line description, the
// type, origin and intelligence, the playable mark and the number of variants. Read-only; it
// draws the record again whenever a save changes it.

#include "views/worldbuilding/WorldbuildingCardParts.h"

namespace mirefell {
class Species;

class SpeciesCard : public RecordView {
    Q_OBJECT
public:
    explicit SpeciesCard(const Species& species, QWidget* parent = nullptr);

    // "1 variant", "3 variants"; empty when the species has none.
    static QString variantsText(qsizetype count);

protected:
    void populate(QWidget* body) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const Species& m_species;
};

} // namespace mirefell
