#pragma once

#include <QByteArray>
#include <QList>
#include <QPixmap>

#include <nlohmann/json.hpp>

// The picture as PNG (default quality) encoded in Base64: standard alphabet, padded, one line.
QByteArray pictureToBase64Png(const QPixmap& picture);

// Appends every picture, in order, as a Base64 PNG string to data["imgs"]. A missing "imgs" is
// created by the first append and a null `data` becomes an object; no pictures, no "imgs".
void appendReportPictures(nlohmann::json& data, const QList<QPixmap>& pictures);
