#pragma once
// The sheet that links a profile to another: the other end picked among the profiles of the
// same scope (searchable, eight at a time), the type, a custom name, two-way or not, and a
// description. The new relationship lives where its source profile lives: the source's book,
// or, for a series-bible profile, the source's series.

#include <QDialog>

#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace mirefell {

class EntityProfile;
class EntityRelationship;
class RelationshipTypePicker;
namespace store {
class ModelContext;
}

class AddRelationshipFromProfileSheet : public QDialog {
    Q_OBJECT
public:
    AddRelationshipFromProfileSheet(store::ModelContext& context, EntityProfile& source, QWidget* parent = nullptr);

    // The candidates for the search text, all of them (the sheet shows the first eight).
    std::vector<EntityProfile*> availableTargets() const;
    EntityProfile* targetProfile() const { return m_target; }
    void setTargetProfile(EntityProfile* target);
    QPushButton* addButton() const { return m_add; }
    QLineEdit* searchField() const { return m_search; }

    static constexpr int shownCandidates = 8;

private:
    void refreshTargets();
    void saveRelationship();

    store::ModelContext& m_context;
    EntityProfile& m_source;
    std::vector<EntityProfile*> m_all;
    EntityProfile* m_target = nullptr;
    QLineEdit* m_search;
    QWidget* m_candidates;
    QVBoxLayout* m_candidateList;
    QWidget* m_chosen;
    RelationshipTypePicker* m_type;
    QLineEdit* m_customType;
    QCheckBox* m_bidirectional;
    QPlainTextEdit* m_description;
    QPushButton* m_add;
};

} // namespace mirefell
