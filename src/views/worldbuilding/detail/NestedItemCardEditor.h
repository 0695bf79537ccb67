#pragma once
// The nested items of a worldbuilding record (abilities, practitioners, deities, relations,
// places, era events and conflicts, inventions, variants, ...) as cards, driven by a CardSpec:
// reading cards of the stored items, or editing cards over the sheet's item buffer with a remove
// button on each and an add button below. Cards are known by the item's id: "remove" takes out
// the item of that card and no other, and the buffer gives duplicate ids fresh ones when it
// loads. Every change goes into the buffer at once; the record changes only when the sheet saves.

#include "views/worldbuilding/detail/DetailSheetDescriptor.h"

#include <QWidget>

#include <deque>
#include <vector>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace mirefell::detailsheet {

// The reading card of one item.
QWidget* readCard(const CardSpec& blueprint, const json::OrderedJson& item, QWidget* parent = nullptr);

class NestedItemCardEditor : public QWidget {
    Q_OBJECT
public:
    NestedItemCardEditor(const CardSpec& blueprint, worldbuilding::EditBufferSet& buffers, const QString& key,
                         QWidget* parent = nullptr);

    QAbstractButton* addButton() const { return m_add; }
    // The text shown while the list is empty (null when the cards do not own their section).
    QLabel* emptyText() const { return m_empty; }
    // Asking for the cards (count, one by id) first makes the ones not built yet.
    int cardCount() const;
    // The editing card of the item with this id (null when none).
    QWidget* card(const QString& id) const;
    // Appends a new item and its card; gives the new item's id.
    QString addItem();
    void removeItem(const QString& id);

    // Makes the cards still waiting to be built (a long list builds in turns).
    void finishCards();
    static constexpr std::size_t kCardsPerTurn = 24;

signals:
    void itemsChanged();

private:
    QWidget* buildCard(const json::OrderedJson& item);
    // Builds a card and puts it at the end of the column (hidden until showTogether when the
    // editor is on screen).
    QWidget* addCard(const json::OrderedJson& item);
    void buildPending(std::size_t count);
    // Builds up to `count` of the cards still waiting, in order, without showing them.
    std::vector<QWidget*> takePending(std::size_t count);
    void showTogether(const std::vector<QWidget*>& cards);
    // Shows the empty text while there are no items and numbers the cards' titles.
    void refreshPlaces();
    QString editTitle(int position) const;
    void setField(const QString& id, const CardField& field, const QString& text);

    const CardSpec& m_spec;
    worldbuilding::EditBufferSet& m_buffers;
    QString m_key;
    QVBoxLayout* m_cards;
    QAbstractButton* m_add;
    QLabel* m_empty = nullptr;
    std::deque<QString> m_pending; // ids of the items whose cards are still to be built
};

// Helpers over a JSON item.
QString itemText(const json::OrderedJson& item, const QString& key);
std::optional<QStringList> itemList(const json::OrderedJson& item, const QString& key);

} // namespace mirefell::detailsheet
