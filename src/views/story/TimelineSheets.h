#pragma once
// The Timeline screen's sheets: "New Event" (creates one event in the book, the series bible or
// with no scope, after every other event), "Event Details" (a summary of one event whose title
// can be edited: the edit is held in the sheet until "Save" writes it, "Done" drops it) and the
// read-only "Era Details" of one historical era.

#include "views/components/SaveToSection.h"

#include <QDialog>

#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace mirefell {

class HistoricalEra;
class MirefellTextEditor;
class TimelineEvent;
class WritingSeries;
namespace store {
class ModelContext;
}

class AddTimelineEventSheet : public QDialog {
    Q_OBJECT
public:
    AddTimelineEventSheet(store::ModelContext& context, std::optional<QString> documentId,
                          std::optional<QString> seriesId, story::SeriesCreationScope defaultScope,
                          QWidget* parent = nullptr);

    std::vector<story::SeriesCreationScope> availableScopes() const;
    story::SeriesCreationScope creationScope() const { return m_scope; }

    QLineEdit* titleField() const { return m_title; }
    QComboBox* typePicker() const { return m_type; }
    QLineEdit* storyDateField() const { return m_storyDate; }
    QGroupBox* saveToSection() const { return m_saveTo; }
    // The "Scope" segments of "Save To", one per offered scope.
    QWidget* scopePicker() const { return m_saveTo->picker(); }
    QAbstractButton* scopeSegment(story::SeriesCreationScope scope) const;
    QLineEdit* chapterField() const { return m_chapter; }
    QPushButton* addButton() const { return m_add; }

private:
    void addEvent();

    store::ModelContext& m_context;
    std::optional<QString> m_documentId;
    WritingSeries* m_series = nullptr;
    story::SeriesCreationScope m_scope = story::SeriesCreationScope::thisBook;
    QLineEdit* m_title;
    QComboBox* m_type;
    QLineEdit* m_storyDate;
    QCheckBox* m_flashback;
    MirefellTextEditor* m_description;
    SaveToSection* m_saveTo;
    QLineEdit* m_chapter;
    QPushButton* m_add;
};

class TimelineEventDetailView : public QDialog {
    Q_OBJECT
public:
    TimelineEventDetailView(store::ModelContext& context, TimelineEvent& event, std::optional<QString> sourceLabel,
                            QWidget* parent = nullptr);

    TimelineEvent& event() const { return m_event; }
    bool isEditing() const { return m_isEditing; }
    QPushButton* primaryButton() const { return m_primary; }
    QPushButton* doneButton() const { return m_done; }
    // The title field while editing (null otherwise).
    QLineEdit* titleField() const { return m_titleField; }
    // The titles of the sections shown, in order.
    QStringList sectionTitles() const;

signals:
    // The author typed in the title field; the record already holds the new title.
    void titleEdited();

private:
    void rebuild();
    void primaryPressed();

    store::ModelContext& m_context;
    TimelineEvent& m_event;
    std::optional<QString> m_sourceLabel;
    bool m_isEditing = false;
    QVBoxLayout* m_sections;
    QLineEdit* m_titleField = nullptr;
    QPushButton* m_primary;
    QPushButton* m_done;
};

class EraDetailSheet : public QDialog {
    Q_OBJECT
public:
    EraDetailSheet(store::ModelContext& context, HistoricalEra& era, QWidget* parent = nullptr);

    HistoricalEra& era() const { return m_era; }
    QPushButton* doneButton() const { return m_done; }
    // The names of the cards shown, in order ("header", "timeline", "description", "moments",
    // "history").
    QStringList cardNames() const;

private:
    void rebuild();

    HistoricalEra& m_era;
    QVBoxLayout* m_cards;
    QPushButton* m_done;
};

} // namespace mirefell
