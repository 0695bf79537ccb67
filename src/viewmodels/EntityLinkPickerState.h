#pragma once

// The entity link picker without widgets: which categories it offers, which records it lists
// for the search text and the chosen category, and how a tap on a row changes the caller's list
// of links. It only reads the store, afresh on every call, so records changed elsewhere show up
// at the next redraw; it creates, changes and deletes nothing.

#include "models/story/LinkableCategory.h"

#include <QObject>
#include <QSet>

#include <optional>
#include <vector>

namespace mirefell {

namespace store {
class ModelContext;
}

class EntityLinkPickerState : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Only records whose own document id equals it; none offers every book and series bible.
        std::optional<QString> documentId;
        // None offers all twelve categories.
        std::optional<QSet<LinkableCategory>> allowedCategories;
        bool allowMultiple = true;
    };

    EntityLinkPickerState(store::ModelContext& context, Options options, std::vector<SelectedLink> selectedLinks,
                          QObject* parent = nullptr);

    const Options& options() const { return m_options; }

    // The categories with a chip, in the order of all cases.
    std::vector<LinkableCategory> categories() const;
    bool shouldShowCategory(LinkableCategory category) const;
    // The rows for the search text and the chosen category, by category label and name.
    std::vector<LinkResult> filteredResults() const;

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // None means "All".
    const std::optional<LinkableCategory>& selectedCategory() const { return m_selectedCategory; }
    void setSelectedCategory(const std::optional<LinkableCategory>& category);

    // The caller's list; every change is announced at once.
    const std::vector<SelectedLink>& selectedLinks() const { return m_selectedLinks; }
    bool isSelected(const LinkResult& result) const;
    void toggleSelection(const LinkResult& result);

    // Ordinal order of texts by Unicode scalar values after canonical composition.
    static bool ordinalLess(const QString& a, const QString& b);

signals:
    void searchTextChanged(const QString& text);
    void selectedCategoryChanged();
    void selectedLinksChanged(const std::vector<mirefell::SelectedLink>& links);

private:
    void appendRows(LinkableCategory category, std::vector<LinkResult>& rows) const;

    store::ModelContext& m_context;
    Options m_options;
    std::vector<SelectedLink> m_selectedLinks;
    QString m_searchText;
    std::optional<LinkableCategory> m_selectedCategory;
};

} // namespace mirefell
