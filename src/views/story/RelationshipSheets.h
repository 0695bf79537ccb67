#pragma once
// The add and edit sheets of the Relationships screen.
//
// AddRelationshipSheet: "From" and "To" picked among the screen's profiles by typing part of a
// name (eight candidates at a time), the type, a custom name, two-way, a description and, with a
// series, whether the relationship goes into this book or the series bible.
//
// EditRelationshipSheet: the type, custom name, two-way and verified flags and the description of
// one relationship. An emptied description is stored as none, and a type other than custom
// clears the custom name. A failed save is shown, the record goes back to its stored values and
// the sheet stays open.

#include "models/story/RelationshipType.h"
#include "services/story/SeriesScopeSupport.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace mirefell {

class EntityProfile;
class EntityRelationship;
class RelationshipTypePicker;
class SaveToSection;
class WritingSeries;
namespace store {
class ModelContext;
}

class AddRelationshipSheet : public QDialog {
    Q_OBJECT
public:
    AddRelationshipSheet(store::ModelContext& context, std::optional<QString> documentId, std::optional<QString> seriesId,
                         std::vector<EntityProfile*> profiles, story::SeriesCreationScope defaultScope,
                         QWidget* parent = nullptr);

    std::vector<EntityProfile*> filteredSourceProfiles() const;
    std::vector<EntityProfile*> filteredTargetProfiles() const;
    void setSourceProfile(EntityProfile* profile);
    void setTargetProfile(EntityProfile* profile);
    bool canSave() const;
    story::SeriesCreationScope creationScope() const { return m_scope; }
    void setCreationScope(story::SeriesCreationScope scope);
    QPushButton* addButton() const { return m_add; }
    QLineEdit* targetSearch() const { return m_targetSearch; }
    RelationshipTypePicker* typePicker() const { return m_type; }

private:
    struct Side {
        QGroupBox* box = nullptr;
        QWidget* chosen = nullptr;
        QLineEdit* search = nullptr;
        QWidget* list = nullptr; // holds the candidates
        QVBoxLayout* candidates = nullptr;
    };
    void refreshSide(bool source);
    void refresh();
    void saveRelationship();
    std::optional<QString> sourceLabel(const EntityProfile& profile) const;

    store::ModelContext& m_context;
    std::optional<QString> m_documentId;
    std::optional<QString> m_seriesId;
    WritingSeries* m_series = nullptr;
    std::vector<EntityProfile*> m_profiles;
    EntityProfile* m_source = nullptr;
    EntityProfile* m_target = nullptr;
    story::SeriesCreationScope m_scope = story::SeriesCreationScope::thisBook;
    Side m_sides[2];
    QLineEdit*& m_targetSearch = m_sides[1].search;
    SaveToSection* m_saveTo = nullptr;
    RelationshipTypePicker* m_type;
    QLineEdit* m_customType;
    QCheckBox* m_bidirectional;
    QPlainTextEdit* m_description;
    QPushButton* m_add;
};

class EditRelationshipSheet : public QDialog {
    Q_OBJECT
public:
    EditRelationshipSheet(store::ModelContext& context, EntityRelationship& relationship,
                          std::optional<QString> sourceLabel, QWidget* parent = nullptr);

    RelationshipTypePicker* typePicker() const { return m_type; }
    QLineEdit* customTypeField() const { return m_customType; }
    QCheckBox* bidirectionalToggle() const { return m_bidirectional; }
    QCheckBox* verifiedToggle() const { return m_verified; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLabel* directionArrow() const { return m_arrow; }
    QPushButton* saveButton() const { return m_save; }
    std::optional<QString> saveChanges();

private:
    store::ModelContext& m_context;
    EntityRelationship& m_relationship;
    RelationshipTypePicker* m_type;
    QLineEdit* m_customType;
    QCheckBox* m_bidirectional;
    QCheckBox* m_verified;
    QPlainTextEdit* m_description;
    QLabel* m_arrow;
    QPushButton* m_save;
};

} // namespace mirefell
