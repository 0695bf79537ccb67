#pragma once
// Stands in for the desktop's opener of file URLs while it lives (the file manager, the PDF
// viewer) and for the file manager's "show this file", recording what the application asked to
// open or show instead of starting a program.

#include "platform/FileManagerReveal.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

namespace mirefell::test {

class RevealedFolders : public QObject {
    Q_OBJECT
public:
    RevealedFolders()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "handle");
        FileManagerReveal::setHandlerForTesting([this](const QString& path) { shownItems << path; });
    }
    ~RevealedFolders() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        FileManagerReveal::setHandlerForTesting({});
    }
    QList<QUrl> urls;
    QStringList shownItems; // files the file manager was asked to show selected

public slots:
    void handle(const QUrl& url) { urls << url; }
};

} // namespace mirefell::test
