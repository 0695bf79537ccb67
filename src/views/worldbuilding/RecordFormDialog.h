#pragma once
// The one add and edit form of the worldbuilding records, driven by a field table: each field
// is a line, a multi-line field, a text editor, a picker (with or without symbols), a toggle, a
// stepped slider, a comma list or a set of toggles, in a titled section, with how it loads from
// and stores into the record. An add form ends with "Save To" when both this book and the series
// bible can receive the record, creates the record on "Create" and files it in the chosen scope;
// an edit form writes its fields back on "Save" and stamps the update time. A save that fails is
// taken back out of the store, shown, and leaves the form open with its input.

#include "services/story/SeriesScopeSupport.h"

#include <QDialog>
#include <QSize>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QPushButton;
class QSlider;

namespace mirefell {
class SaveToSection;
class WritingSeries;
namespace store {
class ModelContext;
class Record;
}

struct FormOption {
    int value = 0;
    QString label;
    QString icon; // empty: text only
};

struct FormField {
    enum class Type { line, multiLine, editor, picker, toggle, slider, commaList, toggleSet };

    Type type = Type::line;
    QString section;
    QString label;
    QString objectName;
    QString placeholder;
    std::vector<FormOption> options;
    int minHeight = 0;
    QVariant initial;
    std::function<QVariant(const store::Record&)> load;
    std::function<void(store::Record&, const QVariant&)> store;
    // A slider writes only when the author moved it, so a stored value between steps stays.
    bool storeOnlyWhenChanged = false;
    // A single-line field whose caption stands above it, as the multi-line ones' do.
    bool captionAbove = false;
    // A text editor in the shared styled editor (rounded, inset, with a light edge); its
    // accessible name is the editor's label.
    bool styled = false;
    // A toggle set hides the option chosen in this picker.
    QString excludeField;
    // A slider's explanation under it and its accessible name and hint.
    QString note;
    QString accessibleName;
    QString accessibleHint;
};

struct RecordFormSpec {
    QString objectName;
    QString title;
    // The first field is the name (lore: the title): the confirmation waits for it.
    bool nameTrimmed = false;
    std::vector<FormField> fields;
    // Add forms: a new record before its fields are stored, and how it is filed.
    std::function<std::unique_ptr<store::Record>()> make;
    std::function<void(store::Record&, const std::optional<QString>& documentId, WritingSeries* series)> place;
    // Edit forms: the update time.
    std::function<void(store::Record&)> stamp;
    // The grouped form style: sections as headed boxes, the form running to the sheet's edges
    // without the shared sheet padding.
    bool grouped = false;
    QSize minimumSize;
    QSize idealSize;
    // When valid, the sheet is exactly this size; a taller form scrolls inside it.
    QSize fixedSize;
};

class RecordFormDialog : public QDialog {
    Q_OBJECT
public:
    // An add form. The series is the one of `seriesId` among the stored series (none when no
    // series has that id).
    static RecordFormDialog* add(store::ModelContext& context, RecordFormSpec blueprint,
                                 std::optional<QString> documentId, std::optional<QString> seriesId,
                                 story::SeriesCreationScope defaultScope, QWidget* parent);
    static RecordFormDialog* edit(store::ModelContext& context, RecordFormSpec blueprint, store::Record& record,
                                  QWidget* parent);

    bool isAddForm() const { return m_record == nullptr; }
    QPushButton* confirmButton() const { return m_confirm; }
    // A field's control by its object name.
    QWidget* control(const QString& objectName) const;
    QVariant value(const QString& objectName) const;
    // "Save To": the scopes offered, the one chosen and its segments.
    std::vector<story::SeriesCreationScope> availableScopes() const;
    story::SeriesCreationScope creationScope() const { return m_scope; }
    QWidget* saveToSection() const;
    QAbstractButton* scopeSegment(story::SeriesCreationScope scope) const;
    std::vector<QString> sectionTitles() const;
    // The record created or edited once the form was accepted.
    store::Record* record() const { return m_done; }

signals:
    void saved(store::Record* record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordFormDialog(store::ModelContext& context, RecordFormSpec blueprint, store::Record* record, QWidget* parent);
    void build();
    QWidget* makeControl(FormField& field, QWidget* parent);
    QVariant valueOf(const FormField& field, QWidget* control) const;
    void setValue(const FormField& field, QWidget* control, const QVariant& value);
    void refresh();
    void confirm();
    void followContent();

    store::ModelContext& m_context;
    RecordFormSpec m_spec;
    store::Record* m_record = nullptr;
    store::Record* m_done = nullptr;
    std::optional<QString> m_documentId;
    WritingSeries* m_series = nullptr;
    story::SeriesCreationScope m_scope = story::SeriesCreationScope::thisBook;
    std::vector<QWidget*> m_controls;
    std::vector<bool> m_moved;
    SaveToSection* m_saveTo = nullptr;
    QPushButton* m_confirm = nullptr;
    std::vector<QString> m_sections;
};

} // namespace mirefell
