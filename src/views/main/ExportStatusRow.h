#pragma once
// The running or just finished export, shown in the main window's header: what is exporting
// (with the share done for audio, which can take minutes), a way to cancel audio exports, and
// the finished file with any warning the export left.

#include "services/export/ExportStatusCenter.h"

#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace mirefell {

class ActivitySpinner;
class AudioNarrationExportService;

// True while an export runs or winds down after a cancel.
bool isExportInProgress(const std::optional<ExportStatusCenter::Status>& status);
// The bar's value, 0…1, for a running audio export; none for everything else.
std::optional<double> exportProgressFor(const ExportStatusCenter::Status& status, double audioProgress);
// The row's text; `audioProgress` is the audio export's progress as published.
QString exportStatusText(const ExportStatusCenter::Status& status, double audioProgress);

class ExportStatusRow : public QWidget {
    Q_OBJECT
public:
    // Follows the shared status centre and audio export service unless others are given.
    explicit ExportStatusRow(QWidget* parent = nullptr, ExportStatusCenter* center = nullptr,
                             AudioNarrationExportService* audio = nullptr);

    QString text() const;
    QProgressBar* progressBar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* revealButton() const { return m_reveal; }
    QLabel* warningLabel() const { return m_warning; }
    QLabel* statusLabel() const { return m_text; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    double audioProgress() const;

    ExportStatusCenter* m_center;
    AudioNarrationExportService* m_audio;
    QLabel* m_check;
    ActivitySpinner* m_spinner;
    QLabel* m_text;
    QPushButton* m_cancel;
    QPushButton* m_reveal;
    QProgressBar* m_bar;
    QWidget* m_warningRow;
    QLabel* m_warningIcon;
    QLabel* m_warning;
    bool m_refreshing = false;
};

} // namespace mirefell
