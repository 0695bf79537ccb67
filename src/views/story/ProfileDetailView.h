#pragma once
// One profile as a page: the header with avatar, name, type, status, role and completeness; for
// a character the physical, personality and background sections; attributes; relationships;
// description; tags. In edit mode every change is written into the record as it is made (the
// context's autosave and the save on quit store it like any other change); "Save" recomputes
// completeness and saves the context (a failed save is shown, the recomputed score is taken back
// and the page stays in edit mode); "Done" closes the page and keeps what was edited. Removing a
// relationship deletes that record and saves the whole context at once.

#include <QDialog>

#include <memory>
#include <optional>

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
    bool m_editing = false;
    std::optional<double> m_ringProgress; // the completeness the header's ring last showed
    QScrollArea* m_scroll;
    QPushButton* m_done;
    QPushButton* m_primary;
};

} // namespace mirefell
