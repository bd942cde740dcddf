// ctest-systems: linux
#include "data/connection.h"
#include "data/dialect.h"
#include "data/globals.h"
#include "data/server_address.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vdn;

class TestServerAddress : public QObject {
    Q_OBJECT
private slots:
    void fields_reach_the_driver_data();
    void fields_reach_the_driver();
    void password_is_refused_wherever_written_data();
    void password_is_refused_wherever_written();
    void malformed_addresses_are_refused();
    void secrets_never_shown_data();
    void secrets_never_shown();
    void schemes_data();
    void schemes();
    void sqlstate_classes_have_their_numbers_data();
    void sqlstate_classes_have_their_numbers();
    void connection_settings_fill_what_the_address_leaves_data();
    void connection_settings_fill_what_the_address_leaves();
    void silent_server_gives_up_within_the_time_out();
};

void TestServerAddress::fields_reach_the_driver_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("options");
    QTest::newRow("everything") << "postgresql://vendeur@serveur.local:5433/boutique?sslmode="
                                   "require&connect_timeout=10"
                                << "serveur.local" << 5433 << "boutique"
                                << "vendeur"
                                << "connect_timeout=10;sslmode=require";
    QTest::newRow("socket folder") << "postgresql:///boutique?host=/run/postgresql&port=5432"
                                   << "/run/postgresql" << 5432 << "boutique"
                                   << ""
                                   << "";
    QTest::newRow("encoded socket folder") << "postgresql://%2Ftmp%2Fmon%20dossier/b"
                                           << "/tmp/mon dossier" << -1 << "b"
                                           << ""
                                           << "";
    QTest::newRow("defaults") << "postgresql://"
                              << "" << -1 << ""
                              << ""
                              << "";
    QTest::newRow("accented database") << "postgresql://h/bo%C3%AEte"
                                       << "h" << -1 << "boîte"
                                       << ""
                                       << "";
}

void TestServerAddress::fields_reach_the_driver() {
    QFETCH(QString, uri);
    QVERIFY(isServerAddress(uri));
    QCOMPARE(databasePath(uri), uri);
    Result<ServerAddress> a = parseServerAddress(uri);
    QVERIFY2(a.ok(), a.ok() ? "" : qPrintable(a.error().text));
    QTEST(a->host, "host");
    QTEST(a->port, "port");
    QTEST(a->database, "database");
    QTEST(a->user, "user");
    QStringList options = a->options.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    options.sort();
    QTEST(options.join(QLatin1Char(';')), "options");
}

void TestServerAddress::password_is_refused_wherever_written_data() {
    QTest::addColumn<QString>("uri");
    QTest::newRow("user part") << "postgresql://vendeur:Secret42@serveur/boutique";
    QTest::newRow("parameter") << "postgresql://serveur/boutique?password=Secret42";
    QTest::newRow("empty user") << "postgresql://:Secret42@serveur/boutique";
    QTest::newRow("encoded") << "postgresql://serveur/boutique?pass%77ord=Secret42";
    QTest::newRow("client key") << "postgresql://serveur/boutique?sslpassword=Secret42";
}

void TestServerAddress::password_is_refused_wherever_written() {
    QFETCH(QString, uri);
    Result<ServerAddress> a = parseServerAddress(uri);
    QVERIFY(!a.ok());
    // Says where it belongs, and never shows the password back.
    const bool keyPassphrase = uri.contains(QLatin1String("sslpassword"));
    for (const char* where : {"~/.pgpass", "PGPASSFILE", "PGPASSWORD"})
        QVERIFY2(a.error().text.contains(QLatin1String(where)) != keyPassphrase,
                 qPrintable(a.error().text));
    QVERIFY(!a.error().text.contains(QStringLiteral("Secret42")));
    // Opening refuses it before any connection is tried.
    Result<std::unique_ptr<Connection>> c = Connection::open(uri);
    QVERIFY(!c.ok());
    QCOMPARE(c.error().text, a.error().text);
}

void TestServerAddress::malformed_addresses_are_refused() {
    for (const QString& uri :
         {QStringLiteral("postgresql://h:99999/b"), QStringLiteral("postgresql://h/b?nonsense=1"),
          QStringLiteral("postgresql://h/b?application_name=a%20b"),
          QStringLiteral("postgresql://h/b?options=-c%20x=1;y")}) {
        Result<ServerAddress> a = parseServerAddress(uri);
        QVERIFY2(!a.ok(), qPrintable(uri));
        QVERIFY(!a.error().text.isEmpty());
    }
    // A folder is no server address, whatever it holds.
    QVERIFY(!isServerAddress(QStringLiteral("/data/postgresql://")));
    QCOMPARE(databasePath(QStringLiteral("/data/")), QStringLiteral("/data/vordan.mdb"));
}

// Each address shown (a message, stderr, an error list) hides every password,
// those libpq reads and those it cannot read; the address itself is refused
// without quoting the password back.
void TestServerAddress::secrets_never_shown_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("shown");
    const QString pg = QStringLiteral("postgresql://");
    QTest::newRow("user part") << pg + "vendeur:secret42@serveur/b"
                               << pg + "vendeur:****@serveur/b";
    QTest::newRow("other spelling, capitals") << "POSTGRES://vendeur:secret42@serveur:5433/b"
                                              << "POSTGRES://vendeur:****@serveur:5433/b";
    QTest::newRow("percent libpq cannot read")
        << pg + "vendeur:se%cret42@serveur/b" << pg + "vendeur:****@serveur/b";
    QTest::newRow("unknown parameter after")
        << pg + "v:secret42@h/b?currentSchema=x" << pg + "v:****@h/b?currentSchema=x";
    QTest::newRow("slash and at sign inside")
        << pg + "v:se/c@ret42@h/b?sslmode=require" << pg + "v:****@h/b?sslmode=require";
    QTest::newRow("question mark inside") << pg + "v:se?cret42@h/b" << pg + "v:****@h/b";
    QTest::newRow("no host") << pg + "v:secret42@" << pg + "v:****@";
    QTest::newRow("parameter") << pg + "h/b?sslmode=require&password=secret42"
                               << pg + "h/b?sslmode=require&password=****";
    QTest::newRow("client key passphrase") << pg + "h/b?sslpassword=secret42&sslmode=require"
                                           << pg + "h/b?sslpassword=****&sslmode=require";
    QTest::newRow("ampersand inside")
        << pg + "h/b?password=sec&ret42&port=5" << pg + "h/b?password=****&port=5";
    QTest::newRow("encoded name") << pg + "h/b?pass%77ord=secret42" << pg + "h/b?pass%77ord=****";
    QTest::newRow("both") << pg + "u:secret42@h/b?password=secret42"
                          << pg + "u:****@h/b?password=****";
    QTest::newRow("other scheme") << "http://u:secret42@h/"
                                  << "http://u:****@h/";
    QTest::newRow("no password") << pg + "vendeur@[::1]:5432/b?sslmode=require"
                                 << pg + "vendeur@[::1]:5432/b?sslmode=require";
    QTest::newRow("at sign in a value")
        << pg + "h:5432/b?application_name=a@b" << pg + "h:5432/b?application_name=a@b";
    QTest::newRow("folder") << "/data/shop_v:x@y"
                            << "/data/shop_v:x@y";
}

void TestServerAddress::secrets_never_shown() {
    QFETCH(QString, location);
    QTEST(shownAddress(location), "shown");
    if (!isServerAddress(location))
        return;
    const Result<ServerAddress> a = parseServerAddress(location);
    const bool secret = location.contains(QLatin1String("ret42"));
    QCOMPARE(a.ok(), !secret);
    if (secret)
        for (const char* piece : {"secret42", "se%cret42", "ret42", "sec&"})
            QVERIFY2(!a.error().text.contains(QLatin1String(piece)), qPrintable(a.error().text));
}

// postgresql:// and postgres://, in any case, name a server; any other
// "scheme://" is refused rather than taken for a folder.
void TestServerAddress::schemes_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("database");
    QTest::newRow("postgresql") << "postgresql://h/boutique" << true << false << "boutique";
    QTest::newRow("postgres") << "postgres://h/boutique" << true << false << "boutique";
    QTest::newRow("capitals") << "POSTGRESQL://h/boutique" << true << false << "boutique";
    QTest::newRow("mixed") << "Postgres://h/boutique" << true << false << "boutique";
    QTest::newRow("web") << "http://h/boutique" << false << true << "";
    QTest::newRow("misspelt") << "postgre://h/boutique" << false << true << "";
    QTest::newRow("sqlite") << "sqlite:///data/" << false << true << "";
    QTest::newRow("folder") << "/data/shop_" << false << false << "";
    QTest::newRow("scheme inside a folder") << "/data/postgresql://" << false << false << "";
    QTest::newRow("drive letter") << "C://DATA/" << false << false << "";
    QTest::newRow("windows folder") << "D:\\DATA\\" << false << false << "";
}

void TestServerAddress::schemes() {
    QFETCH(QString, location);
    QFETCH(bool, server);
    QFETCH(bool, refused);
    QCOMPARE(isServerAddress(location), server);
    const std::optional<DataError> why = unknownScheme(location);
    QCOMPARE(why.has_value(), refused);
    if (why)
        QVERIFY2(why->text.contains(location.left(location.indexOf(QLatin1Char(':')))),
                 qPrintable(why->text));
    if (server) {
        const Result<ServerAddress> a = parseServerAddress(location);
        QVERIFY2(a.ok(), a.ok() ? "" : qPrintable(a.error().text));
        QCOMPARE(a->host, QStringLiteral("h"));
        QTEST(a->database, "database");
    }
}

void TestServerAddress::sqlstate_classes_have_their_numbers_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("words");
    QTest::newRow("connection lost") << "08006" << 8008 << "ne répond pas";
    QTest::newRow("cannot connect") << "08001" << 8008 << "ne répond pas";
    QTest::newRow("role refused") << "28P01" << 8028 << "pgpass";
    QTest::newRow("database missing") << "3D000" << 8030 << "n'existe pas";
    QTest::newRow("no right") << "42501" << 8043 << "droits";
    QTest::newRow("table missing") << "42P01" << 8042 << "absente";
    QTest::newRow("duplicate") << "23505" << 8023 << "existe déjà";
    QTest::newRow("serialization") << "40001" << 8040 << "autre poste";
    QTest::newRow("deadlock") << "40P01" << 8040 << "autre poste";
    QTest::newRow("disk full") << "53100" << 8053 << "place";
    QTest::newRow("lock timeout") << "55P03" << 8055 << "autre programme";
    QTest::newRow("shutdown") << "57P01" << 8057 << "réessayez";
    QTest::newRow("too old") << "0A000" << 8010 << "13";
    QTest::newRow("data") << "22001" << 8022 << "trop grande";
    QTest::newRow("internal") << "XX001" << 8099 << "interne";
    QTest::newRow("unknown class") << "P0001" << 8000 << "refusé";
}

void TestServerAddress::sqlstate_classes_have_their_numbers() {
    QFETCH(QString, state);
    QFETCH(int, number);
    QFETCH(QString, words);
    QCOMPARE(postgresDialect().errorNumber(state), number);
    const QString cause = postgresDialect().errorCause(state);
    QVERIFY2(cause.contains(words), qPrintable(cause));
}

void TestServerAddress::connection_settings_fill_what_the_address_leaves_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("options");
    const QString keepalives =
        "keepalives=1;keepalives_count=3;keepalives_idle=60;keepalives_interval=10";
    const QString userTimeout = ";tcp_user_timeout=10000";
    QTest::newRow("nothing set") << "postgresql://serveur/boutique"
                                 << "connect_timeout=10;" + keepalives + userTimeout;
    QTest::newRow("own time-out kept")
        << "postgresql://serveur/boutique?connect_timeout=3&sslmode=require"
        << "connect_timeout=3;" + keepalives + ";sslmode=require" + userTimeout;
    QTest::newRow("keepalives off kept")
        << "postgresql://serveur/boutique?keepalives=0&keepalives_idle=5"
        << "connect_timeout=10;keepalives=0;keepalives_count=3;keepalives_idle=5;"
           "keepalives_interval=10" +
               userTimeout;
    QTest::newRow("own user time-out kept")
        << "postgresql://serveur/boutique?tcp_user_timeout=0"
        << "connect_timeout=10;" + keepalives + ";tcp_user_timeout=0";
}

void TestServerAddress::connection_settings_fill_what_the_address_leaves() {
    QFETCH(QString, uri);
    Result<ServerAddress> a = parseServerAddress(uri);
    QVERIFY(a.ok());
    QStringList options = connectOptions(*a).split(QLatin1Char(';'));
    options.sort();
    QTEST(options.join(QLatin1Char(';')), "options");
}

namespace {
QList<bool> waits;
void recordWait(bool waiting) {
    waits << waiting;
}
} // namespace

void TestServerAddress::silent_server_gives_up_within_the_time_out() {
    // A server that accepts connections and never answers (the kernel
    // accepts them into the listen queue; nothing is ever read or written).
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(silent >= 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    QVERIFY(bind(silent, reinterpret_cast<sockaddr*>(&where), length) == 0);
    QVERIFY(listen(silent, 4) == 0);
    QVERIFY(getsockname(silent, reinterpret_cast<sockaddr*>(&where), &length) == 0);
    setServerWaitNotice(&recordWait);
    QElapsedTimer clock;
    clock.start();
    auto c = Connection::open(
        QStringLiteral("postgresql://vendeur@127.0.0.1:%1/boutique").arg(ntohs(where.sin_port)));
    const qint64 elapsed = clock.elapsed();
    close(silent);
    setServerWaitNotice(nullptr);
    QVERIFY(!c.ok());
    QCOMPARE(c.error().number, 8008);
    QVERIFY2(c.error().text.contains(QStringLiteral("ne répond pas")), qPrintable(c.error().text));
    // The default time-out, not the minutes of the system's TCP retries.
    QVERIFY2(elapsed >= 9000 && elapsed < 25000, qPrintable(QString::number(elapsed)));
    QCOMPARE(waits, (QList<bool>{true, false}));
}

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_server_address.moc"
