#include "views/settings/AcknowledgmentsView.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/WindowPlacement.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>


namespace mirefell {

namespace {

namespace T = AppTheme::Typography;
namespace C = AppTheme::Colors;

// The licence's short name on a faint plate of the secondary colour.
class LicenseBadge : public ThemeLabel {
public:
    LicenseBadge(const QString& text, QWidget* parent)
        : ThemeLabel(text, C::textSecondary, T::font(T::TextStyle::caption2, QFont::Normal), parent)
    {
        setContentsMargins(6, 2, 6, 2);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath plate;
            plate.addRoundedRect(QRectF(rect()), AppTheme::Radius::xs, AppTheme::Radius::xs);
            painter.fillPath(plate, C::textSecondary.withOpacity(0.12).resolve(this));
        }
        ThemeLabel::paintEvent(event);
    }
};

// One component: its name, what it does, and its licence as a badge.
QWidget* libraryRow(const OpenSourceLibrary& library, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);
    column->addWidget(new ThemeLabel(library.name, ThemeColor::palette(QPalette::WindowText), T::headline(), row));
    column->addWidget(new ThemeLabel(library.description, C::textSecondary, T::caption(), row));
    column->addWidget(new LicenseBadge(library.license, row), 0, Qt::AlignLeft);
    return row;
}

} // namespace

std::vector<OpenSourceLibrary> AcknowledgmentsView::libraries()
{
    const auto entry = [](const char* name, QString description, const char* license, const char* copyright,
                          const char* url, const char* package) {
        OpenSourceLibrary l;
        l.name = QString::fromUtf8(name);
        l.description = std::move(description);
        l.license = QString::fromUtf8(license);
        l.copyright = QString::fromUtf8(copyright);
        l.url = QString::fromUtf8(url);
        l.noticeFile = QStringLiteral("/usr/share/doc/%1/copyright").arg(QString::fromLatin1(package));
        l.terms = QObject::tr("\n\nDistributed under the %1 licence. The complete notice follows as installed with "
                              "the component.")
                      .arg(l.license);
        return l;
    };
    return {
        entry("Qt", QObject::tr("Application framework, text layout, printing and networking"), "LGPL-3.0",
              "Copyright (C) The Qt Company Ltd. and other contributors", "https://www.qt.io", "libqt6core6"),
        entry("QCoro", QObject::tr("C++ coroutines for Qt"), "MIT", "Copyright (c) Daniel Vrátil",
              "https://github.com/qcoro/qcoro", "libqcoro6core0"),
        entry("SQLite", QObject::tr("The database that holds the library"), "Public Domain",
              "The authors disclaim copyright to this source code", "https://sqlite.org", "libsqlite3-0"),
        entry("libzip", QObject::tr("Reads and writes ZIP archives (DOCX, EPUB, backups)"), "BSD-3-Clause",
              "Copyright (C) Dieter Baron and Thomas Klausner", "https://libzip.org", "libzip4"),
        entry("nlohmann/json", QObject::tr("JSON for modern C++"), "MIT", "Copyright (c) Niels Lohmann",
              "https://github.com/nlohmann/json", "nlohmann-json3-dev"),
        entry("libplist", QObject::tr("Reads and writes property lists"), "LGPL-2.1", "Copyright (c) Nikias Bassen and others",
              "https://libimobiledevice.org", "libplist3"),
        entry("MD4C", QObject::tr("Markdown parser"), "MIT", "Copyright (c) Martin Mitáš", "https://github.com/mity/md4c",
              "libmd4c0"),
        entry("Hunspell", QObject::tr("Spell checking"), "MPL-1.1 / GPL-2.0 / LGPL-2.1",
              "Copyright (C) László Németh and others", "https://hunspell.github.io", "libhunspell-1.7-0"),
        entry("eSpeak NG", QObject::tr("Speech synthesis for reading aloud"), "GPL-3.0-or-later",
              "Copyright (C) Reece H. Dunn, Jonathan Duddington and others", "https://github.com/espeak-ng/espeak-ng",
              "libespeak-ng1"),
        entry("FFmpeg", QObject::tr("Audio encoding for narration export"), "LGPL-2.1-or-later",
              "Copyright (c) the FFmpeg developers", "https://ffmpeg.org", "libavcodec59"),
        entry("QtKeychain", QObject::tr("Keeps API keys in the desktop's secret service"), "BSD-3-Clause",
              "Copyright (C) Frank Osterfeld and others", "https://github.com/frankosterfeld/qtkeychain",
              "libqt6keychain1"),
        entry("Liberation Fonts", QObject::tr("Metric-compatible manuscript fonts"), "OFL-1.1",
              "Copyright (c) Red Hat, Inc.", "https://github.com/liberationfonts", "fonts-liberation2"),
        entry("Noto Color Emoji", QObject::tr("Colour pictographs"), "OFL-1.1", "Copyright 2013 Google LLC",
              "https://github.com/googlefonts/noto-emoji", "fonts-noto-color-emoji"),
        entry("Breeze Icons", QObject::tr("Interface icons"), "LGPL-3.0", "Copyright (C) KDE contributors",
              "https://invent.kde.org/frameworks/breeze-icons", "breeze-icon-theme"),
    };
}

AcknowledgmentsView::AcknowledgmentsView(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AcknowledgmentsView"));
    setWindowTitle(tr("Acknowledgments"));
    setWindowModality(Qt::WindowModal);
    // At least 560 x 540, 600 x 620 when there is room: never more than the screen offers, the
    // list and the notices scroll.
    QSize room = WindowPlacement::availableRoom(this, parent ? parent->window() : nullptr).size();
    if (room.isEmpty())
        room = QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(QSize(560, 540).boundedTo(room));
    resize(QSize(600, 620).boundedTo(room));
    auto* column = new QVBoxLayout(this);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);

    auto* listPage = new QWidget(m_stack);
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto* intro = new ThemeLabel(tr("Mirefell uses the following open source libraries. We are grateful to their "
                                    "authors for making their work available."),
                                 C::textSecondary, T::font(T::TextStyle::subheadline, QFont::Normal), listPage);
    intro->setWordWrap(true);
    listColumn->addWidget(intro);
    auto* list = new QListWidget(listPage);
    list->setObjectName(QStringLiteral("AcknowledgmentsList"));
    for (const OpenSourceLibrary& library : libraries()) {
        // The item's text is what assistive technologies read; the row widget draws it.
        auto* item = new QListWidgetItem(list);
        item->setData(Qt::AccessibleTextRole,
                      library.name + QStringLiteral(", ") + library.description + QStringLiteral(", ") + library.license);
        QWidget* row = libraryRow(library, list);
        item->setSizeHint(row->sizeHint());
        list->setItemWidget(item, row);
    }
    listColumn->addWidget(list, 1);
    connect(list, &QListWidget::itemActivated, this, [this, list](QListWidgetItem* item) { openDetail(list->row(item)); });
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) { openDetail(list->row(item)); });
    m_stack->addWidget(listPage);

    auto* detail = new QWidget(m_stack);
    auto* detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(8);
    auto* back = new QPushButton(SymbolIcon::icon(u"chevron.left"), tr("Acknowledgments"), detail);
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] {
        m_stack->setCurrentIndex(0);
        setWindowTitle(tr("Acknowledgments"));
    });
    detailColumn->addWidget(back, 0, Qt::AlignLeft);
    m_detailTitle = new QLabel(detail);
    m_detailTitle->setFont(T::font(T::TextStyle::title2, QFont::Bold));
    detailColumn->addWidget(m_detailTitle);
    m_detailDescription = new ThemeLabel(QString(), C::textSecondary, T::font(T::TextStyle::subheadline, QFont::Normal),
                                         detail);
    m_detailDescription->setWordWrap(true);
    detailColumn->addWidget(m_detailDescription);
    auto* linkRow = new QHBoxLayout;
    linkRow->setSpacing(4);
    m_detailLink = new QLabel(detail);
    m_detailLink->setOpenExternalLinks(true);
    m_detailLink->setFont(T::caption());
    linkRow->addWidget(new SymbolView(QStringLiteral("link"), QFontInfo(m_detailLink->font()).pixelSize(), C::accent,
                                      detail));
    linkRow->addWidget(m_detailLink);
    linkRow->addStretch(1);
    detailColumn->addLayout(linkRow);
    auto* divider = new QFrame(detail);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    detailColumn->addWidget(divider);
    m_notice = new QPlainTextEdit(detail);
    m_notice->setReadOnly(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(AppTheme::Typography::caption().pointSizeF());
    m_notice->setFont(mono);
    m_notice->setFrameShape(QFrame::NoFrame);
    QPalette noticeColours = m_notice->palette();
    noticeColours.setColor(QPalette::Text, C::textSecondary.resolve(this));
    m_notice->setPalette(noticeColours);
    detailColumn->addWidget(m_notice, 1);
    m_stack->addWidget(detail);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(tr("Done"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

void AcknowledgmentsView::openDetail(int row)
{
    const auto all = libraries();
    if (row < 0 || row >= int(all.size()))
        return;
    const OpenSourceLibrary library = all[size_t(row)];
    m_detailTitle->setText(library.name);
    setWindowTitle(library.name); // the notice page is titled with its component
    m_detailDescription->setText(library.description);
    m_detailLink->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(library.url.toHtmlEscaped()));
    m_notice->setPlainText(library.licenseText());
    m_stack->setCurrentIndex(1);
    const quint64 generation = ++m_generation;
    const QString path = library.noticeFile;
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, generation, library] {
        watcher->deleteLater();
        const QString notice = watcher->result();
        if (generation != m_generation || notice.isEmpty())
            return;
        m_notice->setPlainText(library.licenseText() + QStringLiteral("\n\n") + notice);
    });
    watcher->setFuture(QtConcurrent::run([path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(512 * 1024)) : QString();
    }));
}

} // namespace mirefell
