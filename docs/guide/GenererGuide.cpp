// Produit le guide PDF du tableau de bord (lanceur.pdf) depuis sa source HTML et ses images.
// Usage : generer_guide <source.html> <sortie.pdf>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "Usage : generer_guide <source.html> <sortie.pdf>\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Source illisible : %s\n", argv[1]);
        return 1;
    }
    const QString sortie = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    // Les images (chemins relatifs) sont cherchées à côté de la source : la copie du document que
    // fait l'impression les résout depuis le dossier courant.
    QDir::setCurrent(QFileInfo(source).absolutePath());
    QTextDocument document;
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(10);
    document.setDefaultFont(police);
    document.setHtml(QString::fromUtf8(source.readAll()));

    QPdfWriter pdf(sortie);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    pdf.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
    pdf.setCreator(QStringLiteral("Ondrel"));
    // Marges de 2 cm et numéro de page en bas de chaque page : la mise en page de QTextDocument::print.
    document.print(&pdf);
    return 0;
}
