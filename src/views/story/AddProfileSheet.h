#pragma once
// The sheet that creates a story-bible profile: name, type, aliases, for a character a sex or
// gender, and, when the screen has both a book and a series, whether it goes into the book or
// the series bible. "Add" inserts it and saves; a failed save is shown and the sheet stays.

#include "models/story/EntityKinds.h"
#include "services/story/SeriesScopeSupport.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace mirefell {

class EntityProfile;
class WritingSeries;
namespace store {
class ModelContext;
}

class AddProfileSheet : public QDialog {
    Q_OBJECT
public:
    AddProfileSheet(store::ModelContext& context, std::optional<QString> documentId, std::optional<QString> seriesId,
                    story::SeriesCreationScope defaultScope, QWidget* parent = nullptr);

    std::vector<story::SeriesCreationScope> availableScopes() const;
    story::SeriesCreationScope creationScope() const { return m_scope; }

    QLineEdit* nameField() const { return m_name; }
    QPushButton* addButton() const { return m_add; }

private:
    void refresh();
    void addProfile();

    store::ModelContext& m_context;
    std::optional<QString> m_documentId;
    WritingSeries* m_series = nullptr;
    story::SeriesCreationScope m_scope = story::SeriesCreationScope::thisBook;
    QLineEdit* m_name;
    QComboBox* m_type;
    QLineEdit* m_aliases;
    QGroupBox* m_saveTo;
    QComboBox* m_destination;
    QGroupBox* m_identity;
    QLineEdit* m_sexGender;
    QPushButton* m_add;
};

} // namespace mirefell
