#include "reportpictures.h"

#include <QBuffer>

QByteArray pictureToBase64Png(const QPixmap& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png.toBase64();
}

void appendReportPictures(nlohmann::json& data, const QList<QPixmap>& pictures)
{
    for (const QPixmap& picture : pictures)
        data["imgs"].push_back(pictureToBase64Png(picture).toStdString());
}
