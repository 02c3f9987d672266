#include <QList>
