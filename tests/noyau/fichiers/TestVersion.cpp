// Fiche de version : la ressource du programme, sa lecture, les blocs incomplets ou abîmés.
#include "BlocVersion.h"
#include "plateforme/Plateforme.h"

#include "noyau/fichiers/InfoVersion.h"

#include <QFile>
#include <QTest>

namespace {

// The length comes from `taille`, and the bytes are copied, so the result stays valid after the
// local writer in bloc() is gone.
QByteArray versOctets(const version::Ecrivain& e)
{
    return QByteArray(reinterpret_cast<const char*>(e.octets.data()), static_cast<qsizetype>(e.taille));
}

QByteArray ressourceDuProgramme()
{
    std::span<const std::uint8_t> r = plateforme::ressourceVersion();
    // An empty span means the platform hands out no resource, so the table from BlocVersion.h
    // takes its place. The tests below then compare against the same block either way.
    if (r.empty())
        r = version::BlocVersion;
    return QByteArray(reinterpret_cast<const char*>(r.data()), static_cast<qsizetype>(r.size()));
}

// Racine avec partie fixe (version de fichier 1.2.3.4) ; `contenu` écrit les enfants.
template <typename Contenu>
QByteArray bloc(Contenu contenu)
{
    version::Ecrivain e;
    // 52 is the byte length of the fixed part: the four double words written one by one plus the
    // nine zeros make 13, and 13 * 4 = 52. Adding or removing a double word means changing this
    // number too.
    const std::size_t racine = e.ouvrirBloc(52, 0, "VS_VERSION_INFO");
    e.doubleMot(0xFEEF04BD);
    e.doubleMot(0x00010000);
    // Each version double word holds two numbers, high half first: 0x00010002 gives Major 1 and
    // Minor 2, and the next one gives Release 3 and Build 4.
    e.doubleMot(0x00010002);
    e.doubleMot(0x00030004);
    for (int i = 0; i < 9; ++i)
        e.doubleMot(0);
    // The children must be written while the root is still open, so that they are nested in it
    // when fermerBloc() ends it.
    contenu(e);
    e.fermerBloc(racine);
    return versOctets(e);
}

void traduction(version::Ecrivain& e)
{
    const std::size_t info = e.ouvrirBloc(0, 1, "VarFileInfo");
    // This value is binary and its length is counted in bytes: two 16-bit words make 4.
    const std::size_t var = e.ouvrirBloc(4, 0, "Translation");
    e.mot(0x040C);
    e.mot(1252);
    e.fermerBloc(var);
    e.fermerBloc(info);
}

// Table de textes « 040C04E4 » avec ces valeurs (UTF-16), sous les clés données.
void table(version::Ecrivain& e, const QList<QPair<const char*, QString>>& valeurs)
{
    const std::size_t info = e.ouvrirBloc(0, 1, "StringFileInfo");
    const std::size_t t = e.ouvrirBloc(0, 1, "040C04E4");
    for (const auto& [cle, valeur] : valeurs) {
        // For text the length is counted in 16-bit units, closing zero included, not in bytes:
        // "9.9" is announced as 4. The zero is written after the characters.
        const std::size_t chaine = e.ouvrirBloc(static_cast<std::uint16_t>(valeur.size() + 1), 1, cle);
        for (const QChar c : valeur)
            e.mot(c.unicode());
        e.mot(0);
        e.fermerBloc(chaine);
    }
    e.fermerBloc(t);
    e.fermerBloc(info);
}

// A failing QCOMPARE or QVERIFY returns from this helper only, not from the test that called it.
// The callers therefore use it as their last step, where nothing after it depends on its success.
void verifierFicheDuProgramme(const noyau::InfoVersion& info)
{
    // Les numéros attendus viennent de la seule définition de la version (project(VERSION)).
    QCOMPARE(info.Major, quint16(ONDREL_VERSION_MAJEUR));
    QCOMPARE(info.Minor, quint16(ONDREL_VERSION_MINEUR));
    QCOMPARE(info.Release, quint16(ONDREL_VERSION_REVISION));
    QCOMPARE(info.Build, quint16(ONDREL_VERSION_CONSTRUCTION));
    QCOMPARE(info.CleTable, QStringLiteral("040C04E4"));
    QCOMPARE(info.FileVersion, QStringLiteral(ONDREL_VERSION_FILEVERSION));
    // Ties the text form to the four separate numbers, so a FILEVERSION macro that drifted from
    // them would fail here even if the resource agreed with it.
    QCOMPARE(info.FileVersion, QStringLiteral("%1.%2.%3.%4")
                                   .arg(ONDREL_VERSION_MAJEUR).arg(ONDREL_VERSION_MINEUR)
                                   .arg(ONDREL_VERSION_REVISION).arg(ONDREL_VERSION_CONSTRUCTION));
    // The product version is the major number alone, with no dots.
    QCOMPARE(info.ProductVersion, QString::number(ONDREL_VERSION_MAJEUR));
    QCOMPARE(info.InternalName, QStringLiteral("lanceur.exe"));
    QCOMPARE(info.OriginalFilename, QStringLiteral("lanceur.exe"));
    QCOMPARE(info.FileDescription, QStringLiteral("Tableau de bord Ondrel"));
    QCOMPARE(info.Comments, QStringLiteral("Pas de commentaire..."));
    QVERIFY(!info.CompanyName.isEmpty());
    QVERIFY(!info.LegalCopyright.isEmpty());
    QVERIFY(!info.LegalTrademarks.isEmpty());
    QVERIFY(!info.ProductName.isEmpty());
}

}  // namespace

class TestVersion : public QObject {
    Q_OBJECT

private slots:
    void ficheDuProgramme()
    {
        noyau::InfoVersion info;
        // Leaves an old value in the structure before reading; the exact comparison of Comments in
        // the helper then proves that LireInfoVersion() replaced it.
        info.Comments = QStringLiteral("reste d'avant");
        QVERIFY(noyau::LireInfoVersion(info));
        verifierFicheDuProgramme(info);
    }

    // Le bloc se trouve tel quel dans l'exécutable lanceur construit.
    void blocDansLExecutable()
    {
        QFile fichier(QStringLiteral(PROGRAMME_LANCEUR));
        QVERIFY2(fichier.open(QIODevice::ReadOnly), PROGRAMME_LANCEUR);
        const QByteArray programme = fichier.readAll();
        const QByteArray attendu = ressourceDuProgramme();
        const qsizetype position = programme.indexOf(attendu);
        // indexOf() gives -1 when the block is absent, and sliced() requires a valid range, so
        // this check has to come first.
        QVERIFY(position >= 0);
        verifierFicheDuProgramme(noyau::AnalyserInfoVersion(QByteArrayView(programme).sliced(position, attendu.size())));
    }

    // La ressource que Windows recevra (lanceur.rc passé par windres) est le même bloc, octet pour octet.
    void identiqueALaRessourceWindows()
    {
#ifdef RESSOURCE_WINDRES
        QFile fichier(QStringLiteral(RESSOURCE_WINDRES));
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        const QByteArray res = fichier.readAll();
        // Fichier .res : entrées [taille des données, taille de l'en-tête, type, nom, ...] puis données.
        QByteArray donnees;
        quint16 langue = 0;
        // Words are little-endian. Going through quint8 matters where char is signed: a byte 0xFF
        // would otherwise become -1 and set all the upper bits of the result.
        const auto mot = [&](qsizetype p) { return quint16(quint8(res[p]) | (quint8(res[p + 1]) << 8)); };
        const auto doubleMot = [&](qsizetype p) { return quint32(mot(p)) | (quint32(mot(p + 2)) << 16); };
        // Needs 32 bytes ahead, which keeps the fixed reads up to p + 15 inside the file. An entry
        // with no data and a 32-byte header simply moves p forward by 32.
        for (qsizetype p = 0; p + 32 <= res.size();) {
            const quint32 taille = doubleMot(p);
            const quint32 entete = doubleMot(p + 4);
            // In a .res file 0xFFFF announces a numeric identifier instead of a name. Type 16 is
            // the version resource, and the entry looked for is number 1.
            const bool versionNumero1 = mot(p + 8) == 0xFFFF && mot(p + 10) == 16 && mot(p + 12) == 0xFFFF && mot(p + 14) == 1;
            if (versionNumero1) {
                donnees = res.mid(p + entete, taille);
                // The language word is located from the end of the header, since the type and name
                // before it vary in length: 2 bytes of language, then two double words, make 10.
                // With a 32-byte header it is at p + 22.
                langue = mot(p + entete - 10);
            }
            // Entries start on multiples of 4, so the size is rounded up: 32 + 5 = 37 bytes move p
            // by 40.
            p += (entete + taille + 3) & ~3u;
        }
        // `langue` starts at 0, so a file without the version entry fails here before the bytes
        // are compared.
        QCOMPARE(langue, quint16(0x040C));
        // Compared as spaced hexadecimal so that a failure message shows readable bytes.
        QCOMPARE(donnees.toHex(' '), ressourceDuProgramme().toHex(' '));
#else
        QSKIP("pas de ressource Windows compilée à part : windres (mingw-w64) absent, ou construction pour Windows, "
              "où le programme porte la ressource elle-même");
#endif
    }

    void sansTableDeTextes()
    {
        // With only the translation child, the numbers must still come from the fixed part, while
        // the table key and every text checked stay empty.
        const noyau::InfoVersion info = noyau::AnalyserInfoVersion(bloc([](version::Ecrivain& e) { traduction(e); }));
        QCOMPARE(info.Major, quint16(1));
        QCOMPARE(info.Minor, quint16(2));
        QCOMPARE(info.Release, quint16(3));
        QCOMPARE(info.Build, quint16(4));
        QVERIFY(info.CleTable.isEmpty());
        QVERIFY(info.CompanyName.isEmpty());
        QVERIFY(info.FileVersion.isEmpty());
        QVERIFY(info.Comments.isEmpty());
    }

    void texteCoupeA255()
    {
        const QString long300(300, QLatin1Char('x'));
        const noyau::InfoVersion info = noyau::AnalyserInfoVersion(bloc([&](version::Ecrivain& e) {
            table(e, {{"CompanyName", QStringLiteral("Ondrel")}, {"FileDescription", long300}});
            traduction(e);
        }));
        QCOMPARE(info.CompanyName, QStringLiteral("Ondrel"));
        // 300 characters go in and the first 255 are expected back. Only two values are stored, so
        // FileVersion, further along the order, stays empty.
        QCOMPARE(info.FileDescription, long300.left(255));
        QVERIFY(info.FileVersion.isEmpty());
    }

    // Les valeurs sont prises dans l'ordre où la table les range, quelle que soit leur clé ;
    // la table peut suivre les informations de traduction.
    void valeursDansLOrdreRange()
    {
        const noyau::InfoVersion info = noyau::AnalyserInfoVersion(bloc([](version::Ecrivain& e) {
            traduction(e);
            table(e, {{"FileVersion", QStringLiteral("9.9")}, {"CompanyName", QStringLiteral("Société à Noël")}});
        }));
        QCOMPARE(info.CleTable, QStringLiteral("040C04E4"));
        // The value stored under FileVersion comes first, so it lands in CompanyName; the second
        // one lands in FileDescription whatever its own key says.
        QCOMPARE(info.CompanyName, QStringLiteral("9.9"));
        QCOMPARE(info.FileDescription, QStringLiteral("Société à Noël"));
    }

    // Un bloc tronqué n'est jamais lu hors de ses octets.
    void blocsTronques()
    {
        const QByteArray complet = ressourceDuProgramme();
        // Tries each length from 0 to one byte short of the whole block.
        for (qsizetype taille = 0; taille < complet.size(); ++taille) {
            // La racine déborde des octets : rien n'est lu.
            const noyau::InfoVersion info = noyau::AnalyserInfoVersion(QByteArrayView(complet).first(taille));
            QCOMPARE(info.Build, quint16(0));
            QVERIFY(info.CleTable.isEmpty());
            QVERIFY(info.Comments.isEmpty());
        }
        // Longueur d'un enfant qui déborde de son parent : l'enfant est ignoré.
        QByteArray abime = complet;
        // These seven bytes are "040C" in UTF-16 without the last zero byte. The explicit length
        // is required because the literal contains zeros.
        const qsizetype table = abime.indexOf(QByteArray("0\0004\0000\000C", 7));
        QVERIFY(table > 6);
        // The key follows three 16-bit header words, so the child's total length is 6 bytes before
        // it. Setting its two bytes to FF 7F announces 32767 bytes, more than the parent holds.
        abime[table - 6] = char(0xFF);
        abime[table - 5] = char(0x7F);
        const noyau::InfoVersion info = noyau::AnalyserInfoVersion(abime);
        // The fixed part is outside the damaged child, so the build number is still read. This
        // literal has to match ONDREL_VERSION_CONSTRUCTION.
        QCOMPARE(info.Build, quint16(200));
        QVERIFY(info.CleTable.isEmpty());
    }

    void octetsQuelconques()
    {
        QVERIFY(noyau::AnalyserInfoVersion(QByteArray()).FileVersion.isEmpty());
        QVERIFY(noyau::AnalyserInfoVersion(QByteArray(6, '\0')).FileVersion.isEmpty());
        QByteArray hasard(4096, Qt::Uninitialized);
        // A fixed seed gives the same bytes on every run, so a failing attempt can be replayed.
        quint32 graine = 12345;
        for (int essai = 0; essai < 200; ++essai) {
            for (char& octet : hasard) {
                // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The top
                // byte is kept because the low bits of such a sequence repeat quickly.
                graine = graine * 1664525u + 1013904223u;
                octet = char(graine >> 24);
            }
            noyau::AnalyserInfoVersion(hasard);  // ne doit ni planter ni boucler
        }
    }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "TestVersion.moc"
