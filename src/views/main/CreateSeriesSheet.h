#pragma once
// The sheet that creates a series (title required; subtitle and summary optional) in the model
// store, and the sheet that edits a series' title, subtitle, summary and notes. Both save the
// store themselves and close; a failed save is shown in the sheet and nothing is kept half-done.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mirefell {

class WritingSeries;
namespace store {
class ModelContext;
}

class CreateSeriesSheet : public QDialog {
    Q_OBJECT
public:
    CreateSeriesSheet(store::ModelContext& context, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    QPushButton* createButton() const { return m_create; }
    QLabel* errorLabel() const { return m_error; }
    // The series made, once the sheet has created it.
    WritingSeries* createdSeries() const { return m_created; }

private:
    void create();

    store::ModelContext& m_context;
    QLineEdit* m_title;
    QLineEdit* m_subtitle;
    QPlainTextEdit* m_summary;
    QPushButton* m_create;
    QLabel* m_error;
    WritingSeries* m_created = nullptr;
};

class EditSeriesDetailsSheet : public QDialog {
    Q_OBJECT
public:
    EditSeriesDetailsSheet(WritingSeries& series, store::ModelContext& context, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    QPushButton* saveButton() const { return m_save; }

private:
    void save();

    WritingSeries& m_series;
    store::ModelContext& m_context;
    QLineEdit* m_title;
    QLineEdit* m_subtitle;
    QPlainTextEdit* m_summary;
    QPlainTextEdit* m_notes;
    QPushButton* m_save;
    QLabel* m_error;
};

} // namespace mirefell
