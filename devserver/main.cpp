#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stderr) << "brenvalda_devserver: no server interface is served by this build\n";
    return 2;
}
