#!/usr/bin/python3
"""Writes the small BIFF8 workbooks that the simulated exchange module attaches to
its mail (include.xls). Made-up demo data; run again to regenerate:
    /usr/bin/python3 tools/roraveza/data/make_xls.py
"""
import os
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))

BOLD = xlwt.easyxf("font: bold on")
MONEY = xlwt.easyxf(num_format_str="0.00")


def sheet(book, title, header, rows, widths):
    ws = book.add_sheet(title)
    for c, text in enumerate(header):
        ws.write(0, c, text, BOLD)
        ws.col(c).width = widths[c] * 256
    for r, row in enumerate(rows, start=1):
        for c, value in enumerate(row):
            if isinstance(value, float):
                ws.write(r, c, value, MONEY)
            else:
                ws.write(r, c, value)
    return ws


def prices():
    book = xlwt.Workbook(encoding="utf-8")
    rows = [
        ("10017", "Молоко пастеризованное 3,2% 1 л", 78.90, 82.50),
        ("10023", "Кефир 2,5% 900 г", 84.00, 86.90),
        ("10031", "Хлеб Бородинский 400 г", 52.40, 54.90),
        ("10044", "Гречка ядрица 900 г", 109.00, 99.90),
        ("10052", "Сахар-песок 1 кг", 84.50, 89.00),
        ("10068", "Масло подсолнечное рафинированное 1 л", 149.00, 139.00),
        ("10075", "Чай чёрный байховый 100 г", 129.00, 135.00),
    ]
    sheet(book, "Новые цены", ["Код", "Наименование", "Старая цена", "Новая цена"], rows, [8, 40, 12, 12])
    book.save(os.path.join(HERE, "prices.xls"))


def plan():
    book = xlwt.Workbook(encoding="utf-8")
    rows = [
        ("Бакалея", 420000.0, 398500.0),
        ("Молочная продукция", 310000.0, 325400.0),
        ("Напитки", 185000.0, 171200.0),
        ("Кондитерские изделия", 150000.0, 162300.0),
        ("Свежие продукты", 260000.0, 244800.0),
        ("Хозяйственные товары", 95000.0, 88100.0),
    ]
    sheet(book, "План продаж", ["Отдел", "План, руб.", "Факт, руб."], rows, [28, 14, 14])
    book.save(os.path.join(HERE, "plan.xls"))


def stock():
    book = xlwt.Workbook(encoding="utf-8")
    rows = [
        ("10017", "Молоко пастеризованное 3,2% 1 л", "шт", 48.0),
        ("10044", "Гречка ядрица 900 г", "шт", 35.0),
        ("10101", "Сыр Российский", "кг", 12.5),
        ("10133", "Конфеты Мишка косолапый", "кг", 7.25),
        ("10158", "Порошок стиральный автомат 3 кг", "шт", 14.0),
    ]
    sheet(book, "Остатки", ["Код", "Наименование", "Ед.", "Количество"], rows, [8, 40, 6, 12])
    ws = book.add_sheet("Примечания")
    ws.write(0, 0, "Сверить остатки до пятницы.")
    book.save(os.path.join(HERE, "stock.xls"))


if __name__ == "__main__":
    prices()
    plan()
    stock()
