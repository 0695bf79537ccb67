#include "views/settings/AcknowledgmentsView.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/WindowKeys.h"
#include "views/components/WindowPlacement.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHash>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QListWidget>
#include <QAbstractTextDocumentLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

// The licence texts are a resource of this static library: a program linking it registers
// them only when asked (outside any namespace, as the resource's initialiser is declared there).
static void registerAcknowledgedLicenseTexts()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(licenses);
        return true;
    }();
    (void)registered;
}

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

// One licence text as the program carries it, read once: several components share a licence, and
// the list is built anew each time it is shown. None when the program carries no such text.
const QString& licenseText(const char* name)
{
    static QHash<QString, QString> read;
    const QString key = QString::fromLatin1(name);
    auto found = read.constFind(key);
    if (found != read.cend())
        return *found;
    registerAcknowledgedLicenseTexts();
    QString text;
    QFile file(QStringLiteral(":/licenses/") + key);
    if (file.open(QIODevice::ReadOnly)) {
        // Blank lines around a text go; the indent of its first line (a centred title) stays.
        text = QString::fromUtf8(file.readAll());
        while (text.startsWith(u'\n'))
            text.remove(0, 1);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    }
    return *read.insert(key, text);
}

// The terms of a component: its licence texts (and what it adds to them) in order, each complete.
QString licenseTerms(std::initializer_list<const char*> texts)
{
    QString terms;
    for (const char* name : texts) {
        if (const QString& text = licenseText(name); !text.isEmpty())
            terms += QStringLiteral("\n\n") + text;
    }
    return terms;
}

} // namespace

std::vector<OpenSourceLibrary> AcknowledgmentsView::libraries()
{
    const auto entry = [](const char* name, QString description, const char* license, const char* copyright,
                          const char* url, std::initializer_list<const char*> texts) {
        OpenSourceLibrary l;
        l.name = QString::fromUtf8(name);
        l.description = std::move(description);
        l.license = QString::fromUtf8(license);
        l.copyright = QString::fromUtf8(copyright);
        l.url = QString::fromUtf8(url);
        l.terms = licenseTerms(texts);
        return l;
    };
    // What the program links (src/CMakeLists.txt) and the data it reads while it runs: the
    // dictionaries, the word tables, the voices, the fonts and the icons.
    return {
        entry("Qt", QObject::tr("Application framework: windows, text layout, printing, networking, SVG and audio"),
              "LGPL-3.0", "Copyright (C) 2016-2022 The Qt Company Ltd. and other contributors", "https://www.qt.io",
              {"LGPL-3.0.txt", "GPL-3.0.txt"}),
        entry("QCoro", QObject::tr("C++ coroutines for Qt"), "MIT", "Copyright (c) 2021-2022 Daniel Vrátil",
              "https://github.com/qcoro/qcoro", {"MIT.txt"}),
        entry("SQLite", QObject::tr("The database that holds the library"), "Public Domain",
              "Dedicated to the public domain by D. Richard Hipp and the SQLite contributors", "https://sqlite.org",
              {"Public-Domain-SQLite.txt"}),
        entry("libzip", QObject::tr("Reads and writes ZIP archives (DOCX, EPUB, backups)"), "BSD-3-Clause",
              "Copyright (C) 1999-2017 Dieter Baron and Thomas Klausner", "https://libzip.org", {"BSD-3-Clause.txt"}),
        entry("nlohmann/json", QObject::tr("JSON for modern C++"), "MIT", "Copyright (c) 2013-2022 Niels Lohmann",
              "https://github.com/nlohmann/json", {"MIT.txt"}),
        entry("libplist", QObject::tr("Reads and writes property lists"), "LGPL-2.1-or-later",
              "Copyright (C) 2008 Jonathan Beck, Zach C.; Copyright (c) 2011 Nikias Bassen, Joshua Hill and others",
              "https://github.com/libimobiledevice/libplist", {"LGPL-2.1.txt"}),
        entry("MD4C", QObject::tr("Markdown parser"), "MIT", "Copyright (c) 2016-2020 Martin Mitáš",
              "https://github.com/mity/md4c", {"MIT.txt"}),
        entry("ICU", QObject::tr("Sentence and word boundaries, text patterns and number formats"), "Unicode-DFS-2016",
              "Copyright © 1991-2022 Unicode, Inc.", "https://icu.unicode.org", {"Unicode-DFS-2016.txt"}),
        entry("CLD2", QObject::tr("Recognises the language of a text"), "Apache-2.0", "Copyright 2013-2014 Google Inc.",
              "https://github.com/CLD2Owners/cld2", {"Apache-2.0.txt"}),
        entry("OpenSSL libcrypto", QObject::tr("Checksums of imported files"), "Apache-2.0",
              "Copyright (c) 1995-2020 The OpenSSL Project Authors", "https://www.openssl.org", {"Apache-2.0.txt"}),
        entry("Hunspell", QObject::tr("Spell checking"), "MPL-1.1 / GPL-2.0 / LGPL-2.1",
              "Copyright (C) 2002-2005 László Németh, 2001-2002 Kevin Hendricks, 2000 Björn Jacke and others",
              "https://hunspell.github.io", {"MPL-1.1.txt", "GPL-2.0.txt", "LGPL-2.1.txt"}),
        entry("SCOWL English dictionaries", QObject::tr("American and British English word lists for spell checking"),
              "SCOWL", "Copyright 2000-2018 Kevin Atkinson and others", "http://wordlist.aspell.net",
              {"SCOWL.txt"}),
        entry("WordNet", QObject::tr("Word classes and base forms for the grammar rules"), "WordNet-3.0",
              "Copyright © 1996-2012 Cognitive Science Laboratory, Princeton University",
              "https://wordnet.princeton.edu", {"WordNet-3.0.txt"}),
        entry("eSpeak NG", QObject::tr("Speech synthesis and voices for reading aloud"), "GPL-3.0-or-later",
              "Copyright (C) 2005-2014 Jonathan Duddington, 2013-2016 Reece H. Dunn and others",
              "https://github.com/espeak-ng/espeak-ng", {"notices/eSpeak-NG.txt", "GPL-3.0.txt"}),
        entry("FFmpeg", QObject::tr("Audio encoding for narration export"), "GPL-2.0-or-later / LGPL-2.1-or-later",
              "Copyright (c) 2000-2010 Fabrice Bellard, 2001-2019 the FFmpeg project and others", "https://ffmpeg.org",
              {"notices/FFmpeg.txt", "GPL-2.0.txt", "LGPL-2.1.txt"}),
        entry("QtKeychain", QObject::tr("Keeps API keys in the desktop's secret service"), "BSD-2-Clause",
              "Copyright (C) 2011-2015 Frank Osterfeld, 2016 Mathias Hasselmann, 2018 François Revol",
              "https://github.com/frankosterfeld/qtkeychain", {"BSD-2-Clause.txt"}),
        entry("libsecret", QObject::tr("The desktop's secret service, which QtKeychain loads while it runs"),
              "LGPL-2.1-or-later", "Copyright (C) Collabora Ltd, Red Hat Inc, Stef Walter and others",
              "https://gitlab.gnome.org/GNOME/libsecret", {"LGPL-2.1.txt"}),
        entry("Liberation Fonts", QObject::tr("Metric-compatible manuscript fonts"), "OFL-1.1",
              "Copyright (c) 2012 Red Hat, Inc. with Reserved Font Name Liberation; digitized data copyright (c) 2010 "
              "Google Corporation with Reserved Font Arimo, Tinos and Cousine",
              "https://github.com/liberationfonts", {"OFL-1.1.txt"}),
        entry("Noto Color Emoji", QObject::tr("Colour pictographs"), "OFL-1.1", "Copyright 2013-2017 Google Inc.",
              "https://github.com/googlefonts/noto-emoji", {"OFL-1.1.txt"}),
        entry("Breeze Icons", QObject::tr("Interface icons"), "LGPL-3.0-or-later",
              "Copyright (C) 2014 Uri Herrera and the KDE contributors",
              "https://invent.kde.org/frameworks/breeze-icons", {"LGPL-3.0.txt", "GPL-3.0.txt"}),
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
    m_list = new QListWidget(listPage);
    m_list->setObjectName(QStringLiteral("AcknowledgmentsList"));
    for (const OpenSourceLibrary& library : libraries()) {
        // The item's text is what assistive technologies read; the row widget draws it.
        auto* item = new QListWidgetItem(m_list);
        item->setData(Qt::AccessibleTextRole,
                      library.name + QStringLiteral(", ") + library.description + QStringLiteral(", ") + library.license);
        QWidget* row = libraryRow(library, m_list);
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    listColumn->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { openDetail(m_list->row(item)); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { openDetail(m_list->row(item)); });
    // Return, Enter and Space open the focused row's notice, and the key ends there: passed on,
    // it would press whichever button the dialog then takes for its default.
    m_list->installEventFilter(this);
    m_stack->addWidget(listPage);

    auto* detail = new QWidget(m_stack);
    auto* detailPage = new QVBoxLayout(detail);
    detailPage->setContentsMargins(0, 0, 0, 0);
    detailPage->setSpacing(8);
    m_back = new QPushButton(SymbolIcon::icon(u"chevron.left"), tr("Acknowledgments"), detail);
    m_back->setFlat(true);
    // Back is pressed by itself only: Return on the notice page must not leave it.
    m_back->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, &AcknowledgmentsView::showList);
    detailPage->addWidget(m_back, 0, Qt::AlignLeft);
    // The notice page is one scroll view: its heading, a divider and the licence text, 16 points
    // apart, all scrolling together.
    m_detailScroll = new QScrollArea(detail);
    m_detailScroll->setObjectName(QStringLiteral("acknowledgmentDetailScroll"));
    m_detailScroll->setWidgetResizable(true);
    m_detailScroll->setFrameShape(QFrame::NoFrame);
    m_detailScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detailScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* detailContent = new QWidget(m_detailScroll);
    auto* detailColumn = new QVBoxLayout(detailContent);
    detailColumn->setSpacing(16);
    detailPage->addWidget(m_detailScroll, 1);
    QWidget* const detailPageWidget = detail;
    detail = detailContent; // what follows lies in the scrolled column
    auto* heading = new QVBoxLayout;
    heading->setSpacing(8);
    m_detailTitle = new QLabel(detail);
    m_detailTitle->setFont(T::font(T::TextStyle::title2, QFont::Bold));
    heading->addWidget(m_detailTitle);
    m_detailDescription = new ThemeLabel(QString(), C::textSecondary, T::font(T::TextStyle::subheadline, QFont::Normal),
                                         detail);
    m_detailDescription->setWordWrap(true);
    heading->addWidget(m_detailDescription);
    auto* linkRow = new QHBoxLayout;
    linkRow->setSpacing(4);
    m_detailLink = new QLabel(detail);
    m_detailLink->setOpenExternalLinks(true);
    m_detailLink->setFont(T::caption());
    linkRow->addWidget(new SymbolView(QStringLiteral("link"), QFontInfo(m_detailLink->font()).pixelSize(), C::accent,
                                      detail));
    linkRow->addWidget(m_detailLink);
    linkRow->addStretch(1);
    heading->addLayout(linkRow);
    detailColumn->addLayout(heading);
    auto* divider = new QFrame(detail);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    detailColumn->addWidget(divider);
    // As tall as its text, so the page's scroll view scrolls it with the heading.
    m_notice = new QTextEdit(detail);
    m_notice->setObjectName(QStringLiteral("acknowledgmentNotice"));
    m_notice->setReadOnly(true);
    m_notice->setAcceptRichText(false);
    m_notice->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notice->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notice->setLineWrapMode(QTextEdit::WidgetWidth);
    m_notice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_notice->viewport()->setAutoFillBackground(false); // on the page's own background
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(AppTheme::Typography::caption().pointSizeF());
    m_notice->setFont(mono);
    m_notice->setFrameShape(QFrame::NoFrame);
    QPalette noticeColours = m_notice->palette();
    noticeColours.setColor(QPalette::Text, C::textSecondary.resolve(this));
    m_notice->setPalette(noticeColours);
    detailColumn->addWidget(m_notice);
    detailColumn->addStretch(1);
    connect(m_notice->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, m_notice,
            [this](const QSizeF& size) {
                const QMargins margins = m_notice->contentsMargins();
                m_notice->setFixedHeight(int(std::ceil(size.height())) + margins.top() + margins.bottom());
            });
    // The text cursor (keyboard selection) stays in sight in the page's scroll view.
    connect(m_notice, &QTextEdit::cursorPositionChanged, this, [this] {
        const QRect cursor = m_notice->cursorRect();
        const QPoint at = m_notice->viewport()->mapTo(m_detailScroll->widget(), cursor.center());
        m_detailScroll->ensureVisible(at.x(), at.y(), 0, cursor.height());
    });
    m_notice->installEventFilter(this);
    m_detailScroll->setWidget(detailContent);
    m_stack->addWidget(detailPageWidget);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* done = buttons->button(QDialogButtonBox::Close);
    done->setText(tr("Done"));
    done->setIcon(QIcon()); // a text button, without the style's close symbol
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // Escape closes the sheet as every dialog does; Ctrl+W too, as the application's windows.
    WindowKeys::closeOnCtrlW(this);
}

void AcknowledgmentsView::openDetail(int row)
{
    const auto all = libraries();
    if (row < 0 || row >= int(all.size()))
        return;
    const OpenSourceLibrary& library = all[size_t(row)];
    m_list->setCurrentRow(row);
    m_detailTitle->setText(library.name);
    setWindowTitle(library.name); // the notice page is titled with its component
    m_detailDescription->setText(library.description);
    m_detailLink->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(library.url.toHtmlEscaped()));
    m_notice->setPlainText(library.licenseText());
    m_stack->setCurrentIndex(1);
    m_detailScroll->verticalScrollBar()->setValue(0);
    // The keyboard goes on in the notice: it scrolls and selects there.
    m_notice->setFocus(Qt::OtherFocusReason);
}

void AcknowledgmentsView::showList()
{
    m_stack->setCurrentIndex(0);
    setWindowTitle(tr("Acknowledgments"));
    m_list->setFocus(Qt::OtherFocusReason);
}

bool AcknowledgmentsView::showsDetail() const
{
    return m_stack->currentIndex() == 1;
}

bool AcknowledgmentsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (opens && modifiers == Qt::NoModifier && m_list->currentItem()) {
            openDetail(m_list->currentRow());
            return true;
        }
    }
    // The notice is as tall as its text: a page up or down scrolls the page's scroll view.
    if (watched == m_notice && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
            m_detailScroll->verticalScrollBar()->triggerAction(key->key() == Qt::Key_PageDown
                                                                   ? QAbstractSlider::SliderPageStepAdd
                                                                   : QAbstractSlider::SliderPageStepSub);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace mirefell
