#pragma once
// The card of one species: its type tile, names, rarity capsule, a two-line description, the
// type, origin and intelligence, the playable mark and the number of variants. Read-only; it
// reads the record when built (build it again after a change).

#include <QWidget>

namespace mirefell {
class Species;

class SpeciesCard : public QWidget {
    Q_OBJECT
public:
    explicit SpeciesCard(const Species& species, QWidget* parent = nullptr);

    // "1 variant", "3 variants"; empty when the species has none.
    static QString variantsText(qsizetype count);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirefell
