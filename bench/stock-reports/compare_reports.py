#!/usr/bin/env python3
"""Runs the stock reports' statements on two databases, each through its own
tovix-sql, and compares their rows: the row count, a hash of the sorted rows
and the sum of every number column.

  compare_reports.py --before TOVIX_SQL DB --after TOVIX_SQL DB [--day YYYY-MM-DD]
                     [--work DIR] [--only NAME ...] [--keep-output]

Made to compare the reports as they were before the movement ledger (a
tovix-sql built at that commit on a database made then) with today's (the
current tovix-sql on the same data with its ledger), so where a report's
own statement changed with the ledger (281's year stock, the month close's
start state) each side runs the statement of its time. Each database is
copied into the work folder first (a run may write it); the statements are
those the reports' options send, built as the forms build them, for the day
after the set's last delivery (as bench/stock-reports pins its clock), the
year back from there, every warehouse.

Prints a line per report: the rows before and after, whether the rows are
the same (numbers by value: 21.380000 is 21.38) and whether the sums of the
number columns are, and a note where the numbers are printed with another
scale. Where the rows differ the first rows that differ are printed. Exits
1 when a report differs or fails. --reuse compares again the rows an
earlier run left in --work.
"""
import argparse
import datetime
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile


def q(text):
    return "'" + text.replace("'", "''") + "'"


def d(day):
    return q(day.isoformat())


def add_months(day, n):
    m = day.month - 1 + n
    y = day.year + m // 12
    m = m % 12 + 1
    last = [31, 29 if y % 4 == 0 and (y % 100 != 0 or y % 400 == 0) else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    return datetime.date(y, m, min(day.day, last[m - 1]))


def in_out(begin, end, line_mode=False, only_moved=True, item=None, cost=None):
    # inOutQuery and withCostFlag
    sql = ("EXEC SYS_ZM @param=1,@BDATE=" if line_mode else "EXEC SYS_ZM @BDATE=") + d(begin)
    sql += ",@EDATE=" + d(end + datetime.timedelta(days=1)) + ",@ck_id1=''" + ",@ck_id2='ZZZZZZ'"
    if item:
        sql += ",@WL_ID1=" + q(item) + ",@WL_ID2=" + q(item)
    elif only_moved:
        sql += ",@param1=1"
    if cost is not None:
        sql += ",@param2=" + ("1" if cost else "0")
    return sql


def month_table(table):
    s = ("CREATE TABLE " + table + "(idd int identity(1,1),wl_id varchar(20),wl_name varchar(80),wl_gg varchar(30),"
         "dw_name varchar(6)")
    for k in range(1, 13):
        s += ",s%d decimal(18,2) NULL,m%d decimal(18,2) NULL" % (k, k)
    return s + ");"


def stocked_items(table):
    return (" insert into " + table + "(wl_id,wl_name,wl_gg,dw_name) SELECT d1801.wl_id, d1801.wl_name, d1801.wl_gg, "
            "d1003.dw_name FROM d1801 INNER JOIN d1802 ON d1801.wl_id = d1802.wl_id INNER JOIN "
            "d1801dw ON d1801.wl_id = d1801dw.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id "
            "where (d1801dw.t = 1) group by d1801.wl_id, d1801.wl_name, d1801.wl_gg, d1003.dw_name;")


def drop_zero_years(table):
    return (" DELETE FROM " + table + " WHERE (isnull(S1,0)+isnull(S2,0)+isnull(S3,0)+isnull(S4,0)+isnull(S5,0)+"
            "isnull(S6,0)+isnull(S7,0)+isnull(S8,0)+isnull(S9,0)+isnull(S10,0)+isnull(S11,0)+isnull(S12,0))=0;")


def sum_of(c):
    return " + ".join("ISNULL(%s%d, 0)" % (c, k) for k in range(1, 13))


def year_stock_months(year, business):
    h = 12 * business.year + business.month + 1
    if 12 * year > h:
        return 0
    months = 1
    for k in range(2, 13):
        if not h > 12 * year + k - 2:
            break
        months = k
    return months


def year_stock(year, months, ledger):
    # yearStockSql: before the ledger the movements were summed per item and
    # month, with the ledger per item in the order of its item index
    s = month_table("#tmp281") + stocked_items("#tmp281")
    sets, sums = [], ""
    month = "DATEDIFF(mm, " + d(datetime.date(year, 1, 1)) + ", tmp.bdate)"
    for k in range(1, months + 1):
        sets.append("s%d=m.s%d,m%d=m.m%d" % (k, k, k, k))
        if ledger:
            first = d(datetime.date(year, k, 1))
            sums += (",sum(case when tmp.bdate<%s then tmp.in2 - tmp.ou2 else 0 end) AS s%d,sum(case when "
                     "tmp.bdate<%s then tmp.in_mon - tmp.ou_mon else 0 end) AS m%d" % (first, k, first, k))
        else:
            sums += (",sum(case when g.mk<%d then g.q else 0 end) AS s%d,sum(case when g.mk<%d then g.mon "
                     "else 0 end) AS m%d" % (k - 1, k, k - 1, k))
    before = d(datetime.date(year, months, 1))
    if ledger:
        s += (" update #tmp281 set " + ",".join(sets) + " from (SELECT tmp.wl_id AS wlid" + sums
              + " FROM view_bq tmp where (tmp.bdate<" + before + ") group by tmp.wl_id) m where WL_ID=m.wlid;")
    else:
        s += (" update #tmp281 set " + ",".join(sets) + " from (SELECT g.wlid" + sums + " FROM (SELECT tmp.wl_id AS wlid,"
              + month + " AS mk,sum(in2 - ou2) AS q,sum(in_mon - ou_mon) AS mon FROM view_bq tmp where (tmp.bdate<"
              + before + ") group by tmp.wl_id," + month + ") g group by g.wlid) m where WL_ID=m.wlid;")
    opening = ",".join("s%d=isnull(s%d,0)+o.sl,m%d=isnull(m%d,0)+o.money" % (k, k, k, k) for k in range(1, months + 1))
    s += (" update #tmp281 set " + opening + " from (SELECT wl_id as wlid,sum(BEGIN_SL) AS sl,sum(BEGIN_MONEY) AS "
          "money FROM D1802 group by wl_id) o where WL_ID=o.wlid;")
    return s + drop_zero_years("#tmp281") + " SELECT * FROM #tmp281 ORDER BY WL_ID; drop table #tmp281"


def share_of_funds_historical(day):
    return ("SELECT TMP.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME,SUM(TMP.SL) AS SL,SUM(TMP.MON) "
            "AS MONEY,0.00 AS BL FROM (SELECT s.WL_ID, SUM(s.SL) AS SL, SUM(s.MON) AS MON FROM (SELECT "
            "WL_ID, IN2 - OU2 AS SL, IN_MON - OU_MON AS MON FROM VIEW_BQ WHERE (BDATE <"
            + d(day + datetime.timedelta(days=1))
            + ") union all SELECT WL_ID, BEGIN_SL, BEGIN_MONEY FROM D1802) s GROUP BY s.WL_ID) tmp "
            "INNER JOIN D1801 ON TMP.WL_ID = D1801.WL_ID INNER JOIN D1801DW ON D1801.WL_ID = "
            "D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID WHERE (D1801DW.T = 1) "
            "GROUP BY TMP.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME ORDER BY TMP.WL_ID")


def months_analysis(kind, year):
    # monthsAnalysisSql: purchases, sales or profit per item and month
    purchases = kind == "purchase"
    head = "D8202" if purchases else "d8102"
    line = head + "A"
    amount = {"purchase": "SUM(D8202A.MONEY)", "sale": "SUM(d8102a.smoney)",
              "profit": "SUM(D8102A.SMONEY-D8102A.MONEY)"}[kind]
    s = month_table("#tmp") + stocked_items("#tmp")
    for k in range(1, 13):
        first = datetime.date(year, k, 1)
        s += (" update #tmp set s%d=m.sl,m%d=money from (SELECT %s.WL_ID, SUM(%s.SL * D1801DW.ABASE) "
              "AS SL, %s as MONEY FROM %s INNER JOIN %s on %s.NOID = %s.NOID INNER JOIN D1801DW on "
              "%s.ADW = D1801DW.ADW  where (%s.BDATE >= %s) and (%s.BDATE < %s) group by %s.wl_id ) m "
              "where #tmp.wl_id=m.wl_id;" % (k, k, line, line, amount, line, head, head, line, line, head, d(first),
                                             head, d(add_months(first, 1)), line))
    return (s + drop_zero_years("#TMP") + " SELECT *, " + sum_of("S") + " as ST, " + sum_of("M")
            + " as MT FROM #tmp;drop table #tmp")


def comparison(year):
    frm, to = d(datetime.date(year, 1, 1)), d(datetime.date(year + 1, 1, 1))
    s = "CREATE TABLE #TMP(I INT,N VARCHAR (30)" + "".join(",L%d [DECIMAL](18,2) NULL" % k for k in range(1, 13)) + ");"
    s += ("SELECT M.MON,M.MONEY AS S,B.MONEY AS C,LY INTO #AA FROM (SELECT month(D8102.bdate) as MON, "
          "SUM(D8102A.SMONEY) AS MONEY,SUM(D8102A.SMONEY-D8102A.MONEY) AS LY FROM D8102A INNER JOIN "
          "D8102 ON D8102.NOID = D8102A.NOID WHERE (D8102.BDATE >= {0}) AND (D8102.BDATE < {1}) group by "
          "month(D8102.bdate))M INNER JOIN (SELECT month(D8202.bdate) as MON,SUM(D8202A.MONEY) AS "
          "MONEY FROM D8202A INNER JOIN D8202 ON D8202.NOID = D8202A.NOID WHERE (D8202.BDATE >= {0}) "
          "AND (D8202.BDATE < {1}) group by month(D8202.bdate)) B ON M.MON=B.MON ;").format(frm, to)
    s += ("INSERT INTO #TMP(I,N) VALUES (0,'采购额');INSERT INTO #TMP(I,N) VALUES (1,'销售额');"
          "INSERT INTO #TMP(I,N) VALUES (2,'利  润');")
    for k in range(1, 13):
        s += ("UPDATE #TMP SET L{0}=S FROM #AA WHERE #AA.MON={0} and #tmp.i=1 ;"
              "UPDATE #TMP SET L{0}=C FROM #AA WHERE #AA.MON={0} and #tmp.i=0 ;"
              "UPDATE #TMP SET L{0}=LY FROM #AA WHERE #AA.MON={0} and #tmp.i=2 ;").format(k)
    for k in range(1, 13):
        s += "UPDATE #tmp set l{0}=null where l{0}=0; ".format(k)
    changes = ",".join("convert([DECIMAL](18,2),(l%d-L%d)/l%d) AS A%d" % (k + 1, k, k, k) for k in range(1, 12))
    return s + "SELECT *," + changes + " FROM #TMP ORDER BY I; DROP TABLE #TMP;DROP TABLE #AA "


def distribution():
    # 255 over every item and warehouse
    inner = ("SELECT D1802.WL_ID, D1007.CK_NAME, D1802.KC FROM D1802 INNER JOIN  D1007 ON "
             "D1802.CK_ID = D1007.CK_ID INNER JOIN D1801 ON D1802.WL_ID = D1801.WL_ID  INNER JOIN D1801DW ON "
             "D1801.WL_ID = D1801DW.WL_ID and d1801dw.t=1  where (1>0)   and  (d1802.ck_id>='') and "
             "(d1802.ck_id<='ZZZZZZ')")
    return ("EXEC SYS_JX @param1=" + q(inner) + ",@param2='wl_id',@param3='ck_name',@param4='kc',"
            "@selectstr=',d1801.wl_name,d1801.wl_gg,d1003.dw_name',@innerstr='inner join d1801 on "
            "d1801.wl_id=d.wl_id inner join D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON "
            "D1801DW.DW_ID = D1003.DW_ID and D1801DW.T=1 order by d1801.wl_id'")


def close_start_state(start, ledger):
    # SYS_CBKS's state per item at the start of a month close: the opening
    # stock and the movements before it (grouped per item before the ledger,
    # per warehouse and item in the ledger's index order with it)
    group = "CK_ID, WL_ID" if ledger else "WL_ID"
    return ("SELECT s.WL_ID, SUM(s.Q) AS Q, SUM(s.V) AS V "
            "FROM (SELECT WL_ID, SUM(BEGIN_SL) AS Q, SUM(BEGIN_MONEY) AS V FROM D1802 GROUP BY WL_ID "
            "UNION ALL "
            "SELECT WL_ID, SUM(ISNULL(IN2, 0) - ISNULL(OU2, 0)), SUM(ISNULL(IN_MON, 0) - ISNULL(OU_MON, 0)) "
            "FROM V_STOCK_MOVES WHERE BDATE < " + d(start) + " AND WL_ID IS NOT NULL GROUP BY " + group + ") s "
            "GROUP BY s.WL_ID")


def reports(day, item):
    """(name, statement before, statement after) of every report compared."""
    year_from, yesterday = add_months(day, -12), day - datetime.timedelta(days=1)
    year = add_months(yesterday, -6).year
    months = year_stock_months(year, day)
    close_start = datetime.date(yesterday.year, yesterday.month, 1)
    same = lambda name, sql: (name, sql, sql)
    return [
        same("balance check V_CHECKKC", "SELECT * FROM V_CHECKKC"),
        # a set that balances lists nothing: three stock rows off by one and
        # one gone (its movements then have no stock row), taken back after
        same("balance check, 4 stock rows off",
             "BEGIN TRAN UPDATE D1802 SET KC = KC + 1 WHERE CK_ID = '01' AND WL_ID IN (SELECT TOP 3 WL_ID FROM D1802 "
             "WHERE CK_ID = '01' ORDER BY WL_ID) DELETE FROM D1802 WHERE CK_ID = '02' AND WL_ID = (SELECT MAX(WL_ID) "
             "FROM D1802 WHERE CK_ID = '02') SELECT * FROM V_CHECKKC ROLLBACK TRAN"),
        same("252 year, moved items", in_out(year_from, yesterday)),
        same("252 year, every stocked item", in_out(year_from, yesterday, only_moved=False)),
        same("253 year, moved items", in_out(year_from, yesterday, cost=True)),
        same("253 year, every stocked item", in_out(year_from, yesterday, only_moved=False, cost=True)),
        same("254 month, every item", in_out(add_months(day, -1), yesterday, line_mode=True, cost=True)),
        same("254 year, one item", in_out(year_from, yesterday, line_mode=True, item=item, cost=True)),
        same("281 share of funds, historical", share_of_funds_historical(yesterday)),
        ("281 year stock %d" % year, year_stock(year, months, False), year_stock(year, months, True)),
        same("282 purchase months %d" % year, months_analysis("purchase", year)),
        same("282 sale months %d" % year, months_analysis("sale", year)),
        same("282 profit months %d" % year, months_analysis("profit", year)),
        same("282 comparison %d" % year, comparison(year)),
        same("255 every item and warehouse", distribution()),
        same("V_STOCK_MOVES whole", "SELECT * FROM V_STOCK_MOVES"),
        ("month close start state %s" % close_start.isoformat(), close_start_state(close_start, False),
         close_start_state(close_start, True)),
    ]


def run(tool, db, sql, out_path):
    with open(out_path, "wb") as out:
        p = subprocess.run([tool, "--db", db, "-Q", sql], stdout=out, stderr=subprocess.PIPE)
    if p.returncode != 0:
        raise RuntimeError(p.stderr.decode("utf-8", "replace").strip()[:500])


def first_value(tool, db, sql, work):
    path = os.path.join(work, "value.txt")
    run(tool, db, sql, path)
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    return lines[1] if len(lines) > 1 else ""


NUMBER = re.compile(rb"^-?(0|[1-9][0-9]*)(\.[0-9]+)?$")


def plain_number(cell):
    # a number as its value writes it: 21.380000 and 21.38 alike, 0.0000 as 0
    if b"." in cell:
        cell = cell.rstrip(b"0").rstrip(b".")
    return b"0" if cell in (b"-0", b"") else cell


def by_value(line):
    cells = line.rstrip(b"\n").split(b"\t")
    return b"\t".join(plain_number(c) if NUMBER.match(c) else c for c in cells) + b"\n"


class Summary:
    def __init__(self, path):
        # the rows with their numbers written by value, sorted; the rows as
        # printed hashed apart
        text = hashlib.sha256()
        with open(path + ".rows", "rb") as f, open(path + ".values", "wb") as out:
            for line in f:
                text.update(line)
                out.write(by_value(line))
        self.text = text.hexdigest()
        subprocess.run(["sort", "-o", path + ".sorted", path + ".values"], check=True,
                       env=dict(os.environ, LC_ALL="C"))
        self.header = ""
        self.rows = 0
        self.sums = []
        h = hashlib.sha256()
        with open(path + ".sorted", "rb") as f:
            for line in f:
                h.update(line)
                self.rows += 1
                cells = line.rstrip(b"\n").split(b"\t")
                if len(self.sums) < len(cells):
                    self.sums += [0.0] * (len(cells) - len(self.sums))
                for i, c in enumerate(cells):
                    try:
                        self.sums[i] += float(c)
                    except ValueError:
                        pass
        self.hash = h.hexdigest()
        self.path = path + ".sorted"


def summarise(raw):
    # the header apart, the rows to be sorted
    with open(raw, "rb") as f, open(raw + ".rows", "wb") as rows:
        header = f.readline()
        shutil.copyfileobj(f, rows)
    s = Summary(raw)
    s.header = header.decode("utf-8", "replace").rstrip("\n")
    return s


def first_differences(a, b, most=5):
    out = []
    with open(a, "rb") as fa, open(b, "rb") as fb:
        for n, (x, y) in enumerate(zip(fa, fb)):
            if x != y:
                out.append("    line %d\n      before %s\n      after  %s" % (
                    n + 1, x.decode("utf-8", "replace").rstrip(), y.decode("utf-8", "replace").rstrip()))
                if len(out) >= most:
                    break
    return out


def copy_database(path, work, name):
    to = os.path.join(work, name)
    shutil.copyfile(path, to)
    return to


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--before", nargs=2, metavar=("TOVIX_SQL", "DB"), required=True)
    ap.add_argument("--after", nargs=2, metavar=("TOVIX_SQL", "DB"), required=True)
    ap.add_argument("--day", help="the clock's day (default: the day after the last delivery)")
    ap.add_argument("--work", help="folder for the copies and outputs (default: a new temporary folder)")
    ap.add_argument("--only", nargs="*", help="only the reports whose name starts so")
    ap.add_argument("--keep-output", action="store_true", help="keep the copies and the rows")
    ap.add_argument("--reuse", action="store_true", help="compare the rows a run before left in --work again")
    a = ap.parse_args()
    work = a.work or tempfile.mkdtemp(prefix="compare-reports-")
    os.makedirs(work, exist_ok=True)
    before_tool, after_tool = a.before[0], a.after[0]
    before_db, after_db = os.path.join(work, "before.db"), os.path.join(work, "after.db")
    if not (a.reuse and os.path.exists(before_db) and os.path.exists(after_db)):
        before_db = copy_database(a.before[1], work, "before.db")
        after_db = copy_database(a.after[1], work, "after.db")
    if a.day:
        day = datetime.date.fromisoformat(a.day)
    else:
        last = first_value(after_tool, after_db, "SELECT CONVERT(varchar(10), MAX(BDATE), 120) FROM D8102", work)
        day = datetime.date.fromisoformat(last) + datetime.timedelta(days=1)
    item = first_value(after_tool, after_db, "SELECT TOP 1 WL_ID FROM D8401A ORDER BY NOID DESC, WL_ID", work)
    print("day %s, one item %s, work %s" % (day.isoformat(), item, work))
    print("%-40s %10s %10s  %-9s %s" % ("report", "before", "after", "rows", "sums"))
    failed = False
    for name, before_sql, after_sql in reports(day, item):
        if a.only and not any(name.startswith(o) for o in a.only):
            continue
        key = "".join(c if c.isalnum() else "_" for c in name)
        sides = []
        try:
            for tag, tool, db, sql in (("before", before_tool, before_db, before_sql),
                                       ("after", after_tool, after_db, after_sql)):
                raw = os.path.join(work, key + "." + tag)
                if not (a.reuse and os.path.exists(raw)):
                    run(tool, db, sql, raw)
                sides.append(summarise(raw))
        except RuntimeError as e:
            print("%-40s failed: %s" % (name, e))
            failed = True
            continue
        b, f = sides
        equal = b.hash == f.hash and b.header.lower() == f.header.lower()
        sums = len(b.sums) == len(f.sums) and all(
            abs(x - y) <= 1e-6 * max(1.0, abs(x)) for x, y in zip(b.sums, f.sums))
        print("%-40s %10d %10d  %-9s %-11s %s" % (name, b.rows, f.rows, "equal" if equal else "DIFFERENT",
                                                  "sums equal" if sums else "sums differ",
                                                  "" if b.text == f.text else "(numbers written otherwise)"))
        if not equal:
            failed = True
            if b.header.lower() != f.header.lower():
                print("    columns before: %s\n    columns after:  %s" % (b.header, f.header))
            names = f.header.split("\t")
            for i in range(max(len(b.sums), len(f.sums))):
                x = b.sums[i] if i < len(b.sums) else 0.0
                y = f.sums[i] if i < len(f.sums) else 0.0
                if abs(x - y) > 1e-6 * max(1.0, abs(x)):
                    print("    sum of %s: before %.4f after %.4f" % (names[i] if i < len(names) else i, x, y))
            print("\n".join(first_differences(b.path, f.path)))
        sys.stdout.flush()
    if not a.keep_output and not a.work:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
