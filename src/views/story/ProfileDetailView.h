#pragma once
// One profile as a page: the header with avatar, name, type, status, role and completeness; for
// a character the physical, personality and background sections; attributes; relationships;
// description; tags. "Edit" works on a copy of the profile's editable fields: "Save" writes the
// copy into the record, recomputes completeness and saves (a failed save is shown, taken back
// out of the record, and the page stays in edit mode); "Done" closes the page and drops the
// copy. Removing a relationship deletes that record and saves at once.

#include <QDialog>

#include <memory>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace mirefell {

class EntityProfile;
class EntityRelationship;
namespace store {
class ModelContext;
}

class ProfileDetailView : public QDialog {
    Q_OBJECT
public:
    ProfileDetailView(store::ModelContext& context, EntityProfile& profile, QWidget* parent = nullptr);
    ~ProfileDetailView() override;

    EntityProfile& profile() const { return m_profile; }
    bool isEditing() const { return m_editing; }
    // The copy being edited (null outside edit mode).
    EntityProfile* draft() const { return m_draft.get(); }
    QPushButton* primaryButton() const { return m_primary; }
    QPushButton* doneButton() const { return m_done; }

    // "Edit" / "Save".
    void togglePrimary();
    std::optional<QString> removeRelationship(EntityRelationship& relationship);

private:
    void rebuild();
    void refreshPrimary();
    QWidget* buildHeader();
    void buildCharacterSections(QVBoxLayout* page);
    QWidget* buildRelationships();
    QWidget* buildDescription();
    void openAddRelationship();

    store::ModelContext& m_context;
    EntityProfile& m_profile;
    std::unique_ptr<EntityProfile> m_draft;
    bool m_editing = false;
    QScrollArea* m_scroll;
    QPushButton* m_done;
    QPushButton* m_primary;
};

} // namespace mirefell
