/*
 * GoogleTest finds these overloads through argument-dependent lookup, so they stay in the global
 * namespace beside Qt's types.
 */
#pragma once
// Readable failure messages for the Qt values the window tests compare.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <ostream>

// The quotes keep an empty string visible in a message.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << "{";
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (i > 0) *os << ", ";
    // Needs the QString overload declared above; items a and b give {"a", "b"}.
    PrintTo(list[i], os);
  }
  *os << "}";
}
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
inline void PrintTo(const QPoint& p, std::ostream* os) {
  *os << "(" << p.x() << ", " << p.y() << ")";
}
// Gives the size, not the far corner: (138, 129) 832 x 559.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}
inline void PrintTo(const QColor& c, std::ostream* os) {
  *os << "rgba(" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ")";
}
