#pragma once
// A compact icon and label for a document's save status.

#include "services/library/LibraryRecords.h"

#include <QWidget>

class QLabel;

namespace mirefell {

class ActivitySpinner;

class SaveStatusView : public QWidget {
    Q_OBJECT
public:
    explicit SaveStatusView(QWidget* parent = nullptr);

    void setStatus(SaveStatus status);
    SaveStatus status() const { return m_status; }
    QString labelText() const;
    // The spinner shown in place of the icon while saving.
    ActivitySpinner* spinner() const { return m_spinner; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    SaveStatus m_status = SaveStatus::idle;
    QLabel* m_icon;
    ActivitySpinner* m_spinner;
    QLabel* m_label;
};

} // namespace mirefell
