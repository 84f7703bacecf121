<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="zh_CN">
<context>
    <name>TfrmMain</name>
    <message>
        <source>分度值不能为小于等于零</source>
        <translation>Der Teilungswert muss größer als null sein</translation>
    </message>
</context>
</TS>
