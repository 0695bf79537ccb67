#include "views/editor/VersionHistoryView.h"

#include "theme/AppTheme.h"
#include "views/components/EmptyStateView.h"
#include "views/editor/FullRevisionPreview.h"
#include "views/editor/RevisionComparisonView.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

namespace {

QString byteCount(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QWidget* progressPage(const QString& label, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QProgressBar(page);
    bar->setRange(0, 0);
    bar->setMaximumWidth(160);
    layout->addStretch(1);
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(label, page), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

VersionHistoryView::VersionHistoryView(std::optional<QString> savedText, VersionHistoryOperations operations,
                                       QWidget* parent)
    : QWidget(parent), m_savedText(std::move(savedText)), m_ops(std::move(operations))
{
    setObjectName(QStringLiteral("VersionHistoryView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    auto* title = new QLabel(tr("Version History"), this);
    title->setFont(AppTheme::Typography::headline());
    header->addWidget(title);
    header->addStretch(1);
    auto* done = new QPushButton(tr("Done"), this);
    connect(done, &QPushButton::clicked, this, &VersionHistoryView::closeRequested);
    header->addWidget(done);
    column->addLayout(header);

    m_banner = new QLabel(this);
    m_banner->setContentsMargins(16, 8, 16, 8);
    m_banner->setWordWrap(true);
    column->addWidget(m_banner);

    m_content = new QStackedLayout;
    column->addLayout(m_content, 1);
    m_loadingPage = progressPage(tr("Loading versions…"), this);
    m_content->addWidget(m_loadingPage);
    m_emptyPage = new EmptyStateView(QStringLiteral("clock.arrow.circlepath"), tr("No Saved Versions"),
                                     tr("Versions appear after you save changes on this device."), QString(), {},
                                     AppTheme::Colors::textSecondary, this);
    m_content->addWidget(m_emptyPage);

    m_listPage = new QWidget(this);
    auto* split = new QHBoxLayout(m_listPage);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    auto* listColumn = new QVBoxLayout;
    auto* sectionHeader = new QLabel(tr("Saved on This Device"), m_listPage);
    sectionHeader->setFont(AppTheme::Typography::captionSemibold());
    sectionHeader->setContentsMargins(12, 8, 12, 4);
    listColumn->addWidget(sectionHeader);
    m_list = new QListWidget(m_listPage);
    m_list->setFixedWidth(220);
    listColumn->addWidget(m_list, 1);
    split->addLayout(listColumn);
    auto* divider = new QFrame(m_listPage);
    divider->setFrameShape(QFrame::VLine);
    split->addWidget(divider);
    auto* detailColumn = new QVBoxLayout;
    detailColumn->setContentsMargins(0, 0, 0, 0);
    auto* modes = new QHBoxLayout;
    modes->setContentsMargins(16, 8, 16, 8);
    m_modeGroup = new QButtonGroup(this);
    for (DisplayMode mode : {DisplayMode::changes, DisplayMode::fullDraft}) {
        auto* b = new QPushButton(displayModeRaw(mode), m_listPage);
        b->setCheckable(true);
        b->setChecked(mode == m_displayMode);
        m_modeGroup->addButton(b, int(mode));
        modes->addWidget(b);
    }
    modes->addStretch(1);
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int id) { setDisplayMode(DisplayMode(id)); });
    detailColumn->addLayout(modes);
    m_detailHost = new QWidget(m_listPage);
    auto* detailLayout = new QVBoxLayout(m_detailHost);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailColumn->addWidget(m_detailHost, 1);
    m_restoreButton = new QPushButton(tr("Restore Version"), m_listPage);
    m_restoreButton->setDefault(true);
    connect(m_restoreButton, &QPushButton::clicked, this, [this] {
        for (const auto& e : m_revisions) {
            if (m_selection && e.id == *m_selection)
                requestRestore(e);
        }
    });
    auto* restoreRow = new QHBoxLayout;
    restoreRow->setContentsMargins(16, 8, 16, 8);
    restoreRow->addWidget(m_restoreButton, 1);
    detailColumn->addLayout(restoreRow);
    split->addLayout(detailColumn, 1);
    m_content->addWidget(m_listPage);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(m_revisions.size()) && (!m_selection || *m_selection != m_revisions[row].id)) {
            m_selection = m_revisions[row].id;
            rebuildDetail();
        }
    });

    m_footer = new QLabel(this);
    m_footer->setFont(AppTheme::Typography::caption());
    m_footer->setContentsMargins(16, 10, 16, 10);
    column->addWidget(m_footer);

    refresh();
    reload(m_isLoading);
}

void VersionHistoryView::setSavedText(const std::optional<QString>& savedText)
{
    const bool presenceChanged = savedText.has_value() != m_savedText.has_value();
    m_savedText = savedText;
    if (auto* comparison = qobject_cast<RevisionComparisonView*>(m_detail))
        comparison->setSavedText(savedText);
    if (presenceChanged && !m_isRestoring)
        reload(m_isLoading);
}

void VersionHistoryView::reload(bool showLoading)
{
    load(showLoading, {});
}

void VersionHistoryView::load(bool showLoading, std::function<void()> done)
{
    const quint64 generation = ++m_loadGeneration;
    if (showLoading)
        m_isLoading = true;
    m_loadError.reset();
    refresh();
    using Entries = std::vector<RevisionSnapshotStore::Entry>;
    QCoro::connect(m_ops.load(), this, [this, generation, done](const Expected<Entries, QString>& loaded) {
        if (generation != m_loadGeneration) {
            if (done)
                done();
            return;
        }
        if (!loaded) {
            m_loadError = loaded.error();
            finishLoad(done);
            return;
        }
        const Entries revisions = *loaded;
        QCoro::connect(m_ops.loadUsage(), this, [this, generation, done, revisions](const Expected<qint64, QString>& usage) {
            if (generation != m_loadGeneration) {
                if (done)
                    done();
                return;
            }
            m_revisions = revisions;
            m_storageUsage = usage ? std::optional<qint64>(*usage) : std::nullopt;
            const bool listed = m_selection && std::any_of(m_revisions.begin(), m_revisions.end(),
                                                            [&](const auto& e) { return e.id == *m_selection; });
            if (!listed)
                m_selection = m_revisions.empty() ? std::nullopt : std::optional<QString>(m_revisions.front().id);
            rebuildList();
            rebuildDetail();
            finishLoad(done);
        });
    });
}

void VersionHistoryView::finishLoad(const std::function<void()>& done)
{
    m_isLoading = false;
    refresh();
    if (done)
        done();
}

void VersionHistoryView::requestRestore(const RevisionSnapshotStore::Entry& entry)
{
    if (m_confirmation)
        m_confirmation->deleteLater();
    m_confirmation = new QMessageBox(QMessageBox::NoIcon, tr("Restore this version?"),
                                     tr("The version from %1 will become the current draft. The draft it replaces will "
                                        "be kept in Version History on this device.")
                                         .arg(QLocale().toString(entry.modifiedAt.toLocalTime(), QLocale::ShortFormat)),
                                     QMessageBox::Cancel, this);
    auto* restore = m_confirmation->addButton(tr("Restore"), QMessageBox::AcceptRole);
    m_confirmation->setWindowModality(Qt::WindowModal);
    const QString id = entry.id;
    connect(restore, &QPushButton::clicked, this, [this, id] { restoreVersion(id); });
    m_confirmation->open();
}

void VersionHistoryView::restoreVersion(const QString& revisionID)
{
    if (m_isRestoring)
        return;
    m_isRestoring = true;
    m_status.reset();
    refresh();
    using Restored = Expected<std::optional<QString>, QString>;
    QCoro::connect(m_ops.restore(revisionID), this, [this](const Restored& restored) {
        if (!restored) {
            m_status = RestoreStatus{RestoreStatus::Kind::failed, restored.error()};
            m_isRestoring = false;
            refresh();
            return;
        }
        const std::optional<QString> warning = *restored;
        load(false, [this, warning] {
            m_status = warning ? RestoreStatus{RestoreStatus::Kind::warning, *warning}
                               : RestoreStatus{RestoreStatus::Kind::saved, tr("The restored draft is now current.")};
            m_isRestoring = false;
            refresh();
        });
    });
}

void VersionHistoryView::select(const QString& revisionID)
{
    for (size_t i = 0; i < m_revisions.size(); ++i) {
        if (m_revisions[i].id == revisionID)
            m_list->setCurrentRow(int(i));
    }
}

void VersionHistoryView::setDisplayMode(DisplayMode mode)
{
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    if (auto* b = m_modeGroup->button(int(mode)))
        b->setChecked(true);
    rebuildDetail();
}

QString VersionHistoryView::storageSummary() const
{
    if (!m_storageUsage)
        return tr("Usage unavailable");
    return byteCount(*m_storageUsage) + tr(" of ") + byteCount(storageLimitBytes);
}

void VersionHistoryView::rebuildList()
{
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    int selectedRow = -1;
    for (size_t i = 0; i < m_revisions.size(); ++i) {
        const QDateTime when = m_revisions[i].modifiedAt.toLocalTime();
        auto* item = new QListWidgetItem(QLocale().toString(when.date(), QLocale::ShortFormat) + QStringLiteral("\n")
                                         + QLocale().toString(when.time(), QLocale::LongFormat).section(u' ', 0, 1));
        m_list->addItem(item);
        if (m_selection && m_revisions[i].id == *m_selection)
            selectedRow = int(i);
    }
    m_list->setCurrentRow(selectedRow);
}

void VersionHistoryView::rebuildDetail()
{
    if (m_detail) {
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    const auto it = std::find_if(m_revisions.begin(), m_revisions.end(),
                                 [&](const auto& e) { return m_selection && e.id == *m_selection; });
    if (it == m_revisions.end())
        return;
    if (m_displayMode == DisplayMode::changes)
        m_detail = new RevisionComparisonView(*it, m_savedText, m_ops.loadRevisionText, m_detailHost);
    else
        m_detail = new FullRevisionPreview(*it, m_ops.preview, m_detailHost);
    m_detailHost->layout()->addWidget(m_detail);
}

void VersionHistoryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Narrow windows give the detail the whole width.
    m_list->setFixedWidth(width() >= splitLayoutMinimumWidth ? 220 : std::max(120, width() / 3));
}

void VersionHistoryView::refresh()
{
    if (m_isLoading) {
        m_content->setCurrentWidget(m_loadingPage);
    } else if (m_loadError) {
        if (m_errorPage) {
            m_content->removeWidget(m_errorPage);
            m_errorPage->deleteLater();
        }
        m_errorPage = new EmptyStateView(QStringLiteral("exclamationmark.triangle"), tr("Couldn’t Load History"),
                                         *m_loadError, tr("Retry"), [this] { reload(true); },
                                         AppTheme::Colors::textSecondary, this);
        m_content->addWidget(m_errorPage);
        m_content->setCurrentWidget(m_errorPage);
    } else if (m_revisions.empty()) {
        m_content->setCurrentWidget(m_emptyPage);
    } else {
        m_content->setCurrentWidget(m_listPage);
    }
    m_list->setEnabled(!m_isRestoring);
    m_restoreButton->setEnabled(!m_isRestoring && !m_isLoading);
    if (m_isRestoring) {
        m_banner->setText(tr("Restoring version…"));
        m_banner->show();
    } else if (m_status) {
        m_banner->setText(m_status->text);
        m_banner->setAccessibleName(m_status->text);
        m_banner->show();
    } else {
        m_banner->hide();
    }
    m_footer->setText(tr("Local History Storage") + QStringLiteral("    ") + storageSummary());
    m_footer->setVisible(!m_isLoading && !m_loadError);
    emit stateChanged();
}

} // namespace mirefell
