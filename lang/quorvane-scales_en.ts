<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Records</name>
    <message>
        <source>数据库连接字符串请写成“关键字=值”的形式，不支持 URI</source>
        <translation>Write the database connection string as keyword=value pairs; a URI is not supported</translation>
    </message>
    <message>
        <source>数据库连接字符串中“=”前缺少关键字</source>
        <translation>A keyword is missing before “=” in the database connection string</translation>
    </message>
    <message>
        <source>数据库连接字符串中“%1”后缺少“=”</source>
        <translation>“=” is missing after “%1” in the database connection string</translation>
    </message>
    <message>
        <source>数据库连接字符串中“%1”的值缺少结尾的单引号</source>
        <translation>The value of “%1” in the database connection string lacks its closing single quote</translation>
    </message>
    <message>
        <source>iap.ini 中不能写数据库密码：请写在 ~/.pgpass 或 PGPASSFILE 指定的文件中</source>
        <translation>iap.ini must not hold the database password: put it in ~/.pgpass or the file PGPASSFILE names</translation>
    </message>
    <message>
        <source>数据库连接字符串中“%1”的值不能含有分号</source>
        <translation>The value of “%1” in the database connection string cannot contain a semicolon</translation>
    </message>
    <message>
        <source>记录编号无效：%1</source>
        <translation>Invalid record id: %1</translation>
    </message>
    <message>
        <source>被更正的记录编号无效：%1</source>
        <translation>Invalid id of the corrected record: %1</translation>
    </message>
    <message>
        <source>记录不能更正它自己</source>
        <translation>A record cannot correct itself</translation>
    </message>
    <message>
        <source>准确度等级无效：%1</source>
        <translation>Invalid accuracy class: %1</translation>
    </message>
    <message>
        <source>结论无效：%1</source>
        <translation>Invalid verdict: %1</translation>
    </message>
    <message>
        <source>记录没有内容（JSON 为空）</source>
        <translation>The record is empty (no JSON)</translation>
    </message>
    <message>
        <source>记录的 SHA-256 与其 JSON 不符</source>
        <translation>The record&apos;s SHA-256 does not match its JSON</translation>
    </message>
    <message>
        <source>记录数据库的结构版本 %1 比本程序的 %2 新，请更新本程序</source>
        <translation>The records database has schema version %1, newer than this program&apos;s %2; update the program</translation>
    </message>
    <message>
        <source>记录未保存到数据库：%1</source>
        <translation>The record was not saved to the database: %1</translation>
    </message>
    <message>
        <source>无法读取数据库中的记录：%1</source>
        <translation>Cannot read the records in the database: %1</translation>
    </message>
    <message>
        <source>无法连接数据库服务器：%1</source>
        <translation>Cannot connect to the database server: %1</translation>
    </message>
    <message>
        <source>记录未保存：找不到用户的数据文件夹</source>
        <translation>The record was not saved: the user has no data folder</translation>
    </message>
    <message>
        <source>记录文件 %1 只读，记录未保存</source>
        <translation>The records file %1 is read-only; the record was not saved</translation>
    </message>
    <message>
        <source>磁盘已满，记录未保存（%1）</source>
        <translation>The disk is full; the record was not saved (%1)</translation>
    </message>
    <message>
        <source>记录未保存：%1（%2）</source>
        <translation>The record was not saved: %1 (%2)</translation>
    </message>
    <message>
        <source>无法写入记录文件 %1：%2</source>
        <translation>Cannot write the records file %1: %2</translation>
    </message>
    <message>
        <source>无法读取记录文件 %1：%2</source>
        <translation>Cannot read the records file %1: %2</translation>
    </message>
    <message>
        <source>PostgreSQL 的 Qt 驱动未安装（libqt6sql6-psql）</source>
        <translation>Qt&apos;s PostgreSQL driver is not installed (libqt6sql6-psql)</translation>
    </message>
    <message>
        <source>SQLite 的 Qt 驱动未安装（libqt6sql6-sqlite）</source>
        <translation>Qt&apos;s SQLite driver is not installed (libqt6sql6-sqlite)</translation>
    </message>
    <message>
        <source>记录 %1 已经保存过，内容不同；保存过的记录不能改写</source>
        <translation>Record %1 was saved before with other content; a saved record cannot be changed</translation>
    </message>
    <message numerus="yes">
        <source>%n 条记录待上传</source>
        <translation>
            <numerusform>%n record waiting to upload</numerusform>
            <numerusform>%n records waiting to upload</numerusform>
        </translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <extracomment>how many records wait, and why</extracomment>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>Reinit</name>
    <message>
        <source>Unable to read %1</source>
        <translation>Unable to read %1</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>Unable to write to %1</translation>
    </message>
    <message>
        <source>Unable to read %1</source>
        <translation>Unable to read %1</translation>
    </message>
</context>
<context>
    <name>TComm</name>
    <message>
        <source>此串口已经打开</source>
        <translation>This port is already open</translation>
    </message>
    <message>
        <source>打开串口出错<byte value="xd"/>
此串口不存在或被占用</source>
        <translation>Error opening the port<byte value="xd"/>
The port does not exist or is in use</translation>
    </message>
    <message>
        <source>没有权限：用户不在 %1 组中（加入该组后需重新登录）</source>
        <translation>No permission: the user is not in the %1 group (log in again after adding it)</translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation>No such device</translation>
    </message>
    <message>
        <source>已被另一个程序占用（进程号 %1）</source>
        <translation>In use by another program (process %1)</translation>
    </message>
    <message>
        <source>已被另一个程序占用</source>
        <translation>In use by another program</translation>
    </message>
</context>
<context>
    <name>TTrafficView</name>
    <message>
        <source>文本，按显示的行 (*.txt)</source>
        <translation>Text, the lines as shown (*.txt)</translation>
    </message>
    <message>
        <source>原始字节 (*.bin)</source>
        <translation>Raw bytes as received (*.bin)</translation>
    </message>
    <message>
        <source>日志另存为</source>
        <translation>Save Log As</translation>
    </message>
    <message>
        <source>未找到。</source>
        <translation>Not found.</translation>
    </message>
    <message>
        <source>请输入十六进制字节，例如 4F 4B。</source>
        <translation>Enter bytes in hex, such as 4F 4B.</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>查找内容：</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>十六进制字节</source>
        <translation>Hex bytes</translation>
    </message>
    <message>
        <source>区分大小写</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>清空日志？已接收的数据将被丢弃。</source>
        <translation>Clear the log? Everything received so far is discarded.</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>查找…</source>
        <translation>Find…</translation>
    </message>
    <message>
        <source>查找下一个</source>
        <translation>Find Next</translation>
    </message>
    <message>
        <source>查找上一个</source>
        <translation>Find Previous</translation>
    </message>
    <message>
        <source>日志另存为…</source>
        <translation>Save Log As…</translation>
    </message>
    <message>
        <source>清空日志</source>
        <translation>Clear Log</translation>
    </message>
    <message>
        <source>显示时间戳</source>
        <translation>Show Time Stamps</translation>
    </message>
    <message>
        <source>正在复制…</source>
        <translation>Copying…</translation>
    </message>
    <message>
        <source>所选内容超过 %1 MB，剪贴板容纳不下。要将它保存到文件吗？</source>
        <translation>The selection is larger than %1 MB, more than the clipboard holds. Save it to a file instead?</translation>
    </message>
    <message>
        <source>正在查找…</source>
        <translation>Finding…</translation>
    </message>
    <message>
        <source>正在保存…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>无法保存到 %1：%2</source>
        <translation>Unable to save to %1: %2</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TTrendHost</name>
    <message>
        <source>曲线</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>重量曲线 (%1)</source>
        <translation>Weight trend (%1)</translation>
    </message>
</context>
<context>
    <name>TTrendStatsPanel</name>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>统计（显示范围）</source>
        <translation>Statistics (shown span)</translation>
    </message>
    <message>
        <source>读数</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>读数/秒</source>
        <translation>Readings/s</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>标准差</source>
        <translation>Std. deviation</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>峰峰值</source>
        <translation>Peak-to-peak</translation>
    </message>
    <message>
        <source>峰峰值（分度）</source>
        <translation>Peak-to-peak (d)</translation>
    </message>
    <message>
        <source>稳定时间</source>
        <translation>Stable for</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>[串口设置]</source>
        <translation>[Serial port]</translation>
    </message>
    <message>
        <source>串口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud:</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>[出厂设置]</source>
        <translation>[Factory settings]</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>常用分度值/最大秤量</source>
        <translation>Common div./cap.</translation>
    </message>
    <message>
        <source>滤波等级</source>
        <translation>Filter level</translation>
    </message>
    <message>
        <source>分度值</source>
        <translation>Division</translation>
    </message>
    <message>
        <source>最大秤量</source>
        <translation>Capacity</translation>
    </message>
    <message>
        <source>零点校准</source>
        <translation>Zero calibration</translation>
    </message>
    <message>
        <source>满重校准</source>
        <translation>Span calibration</translation>
    </message>
    <message>
        <source>通信协议</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>0  默认</source>
        <translation>0  Default</translation>
    </message>
    <message>
        <source>1  暂不支持</source>
        <translation>1  Unsupported</translation>
    </message>
    <message>
        <source>2  DH_STB</source>
        <translation>2  DH_STB</translation>
    </message>
    <message>
        <source>3  DJ_INT</source>
        <translation>3  DJ_INT</translation>
    </message>
    <message>
        <source>4  YZ_STB</source>
        <translation>4  YZ_STB</translation>
    </message>
    <message>
        <source>5  YZ_CON</source>
        <translation>5  YZ_CON</translation>
    </message>
    <message>
        <source>6  暂不支持</source>
        <translation>6  Unsupported</translation>
    </message>
    <message>
        <source>7  暂不支持</source>
        <translation>7  Unsupported</translation>
    </message>
    <message>
        <source>8  暂不支持</source>
        <translation>8  Unsupported</translation>
    </message>
    <message>
        <source>9  DJ_01</source>
        <translation>9  DJ_01</translation>
    </message>
    <message>
        <source>10 暂不支持</source>
        <translation>10 Unsupported</translation>
    </message>
    <message>
        <source>11 暂不支持</source>
        <translation>11 Unsupported</translation>
    </message>
    <message>
        <source>12 DJ_02</source>
        <translation>12 DJ_02</translation>
    </message>
    <message>
        <source>13 暂不支持</source>
        <translation>13 Unsupported</translation>
    </message>
    <message>
        <source>14 暂不支持</source>
        <translation>14 Unsupported</translation>
    </message>
    <message>
        <source>15 DH_INTERACT</source>
        <translation>15 DH_INTERACT</translation>
    </message>
    <message>
        <source>16 指令读取</source>
        <translation>16 On command</translation>
    </message>
    <message>
        <source>[重&#x3000;&#x3000;量]</source>
        <translation>[Weight]</translation>
    </message>
    <message>
        <source>去皮</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>置零</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>S:稳定(重量有效);   U:不稳定;   O:超出量程;   I:初始化中;   C:校准中   D:调试状态</source>
        <translation>S:stable; U:unstable; O:over range; I:initialising; C:calibrating D:debug</translation>
    </message>
    <message>
        <source>读取重量</source>
        <translation>Read weight</translation>
    </message>
    <message>
        <source>发送的数据</source>
        <translation>Data sent</translation>
    </message>
    <message>
        <source>DEBUG</source>
        <translation>DEBUG</translation>
    </message>
    <message>
        <source>HEX</source>
        <translation>HEX</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>ERROR!</source>
        <translation>ERROR!</translation>
    </message>
    <message>
        <source>分度值不能为小于等于零</source>
        <translation>The division value cannot be less than or equal to zero</translation>
    </message>
    <message>
        <source>最大秤量不能小于等于0！</source>
        <translation>The maximum capacity cannot be less than or equal to 0!</translation>
    </message>
    <message>
        <source>砝码重量不能小于等于0！！！</source>
        <translation>The test weight cannot be less than or equal to 0!!!</translation>
    </message>
    <message>
        <source>请输入标定密码</source>
        <translation>Enter the calibration password</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>未选择分度值与最大秤量!</source>
        <translation>No division/capacity preset chosen!</translation>
    </message>
    <message>
        <source>请选择通信协议</source>
        <translation>Please choose a communication protocol</translation>
    </message>
    <message>
        <source>串口已断开，等待重新连接：</source>
        <translation>Port lost, waiting for it to return: </translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>串口已重新连接：</source>
        <translation>Port reconnected: </translation>
    </message>
    <message>
        <source>分度值不能大于65535</source>
        <translation>The division value cannot be greater than 65535</translation>
    </message>
</context>
<context>
    <name>TfrmTrend</name>
    <message>
        <source>重量曲线</source>
        <translation>Weight trend</translation>
    </message>
    <message>
        <source>时间范围：</source>
        <translation>Span:</translation>
    </message>
    <message>
        <source>10 秒</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>60 秒</source>
        <translation>60 s</translation>
    </message>
    <message>
        <source>10 分钟</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>固定范围</source>
        <translation>Fixed range</translation>
    </message>
    <message>
        <source>下限：</source>
        <translation>Low:</translation>
    </message>
    <message>
        <source>上限：</source>
        <translation>High:</translation>
    </message>
    <message>
        <source>时间（秒）</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>重量</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>S 稳定</source>
        <translation>S stable</translation>
    </message>
    <message>
        <source>U 不稳定</source>
        <translation>U unstable</translation>
    </message>
    <message>
        <source>O 超出量程</source>
        <translation>O over range</translation>
    </message>
    <message>
        <source>I 初始化中</source>
        <translation>I initialising</translation>
    </message>
    <message>
        <source>C 校准中</source>
        <translation>C calibrating</translation>
    </message>
    <message>
        <source>D 调试状态</source>
        <translation>D debug</translation>
    </message>
    <message>
        <source>其他状态</source>
        <translation>other</translation>
    </message>
    <message>
        <source>把每个读数写入 CSV 文件；需要打开串口</source>
        <translation>Writes every reading to a CSV file; needs the port open</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>开始记录</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>记录中：%1 条</source>
        <translation>Recording: %1 readings</translation>
    </message>
    <message>
        <source>记录失败，已保留 %1 条</source>
        <translation>Failed: %1 readings kept</translation>
    </message>
    <message>
        <source>已保存 %1 条</source>
        <translation>Saved: %1 readings</translation>
    </message>
    <message>
        <source>保存记录</source>
        <translation>Save recording</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>无法创建记录文件 %1：
%2</source>
        <translation>Cannot create the recording file %1:
%2</translation>
    </message>
    <message>
        <source>记录已停止：写入 %1 失败（%2）。
已写入的记录保留在文件中。</source>
        <translation>Recording stopped: writing to %1 failed (%2).
The readings written so far stay in the file.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Bench and factory set-up console for a load-cell weighing module on a serial line.</source>
        <translation>Bench and factory set-up console for a load-cell weighing module on a serial line.</translation>
    </message>
</context>
</TS>
