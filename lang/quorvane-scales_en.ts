<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Reinit</name>
    <message>
        <source>Unable to read %1</source>
        <translation>Unable to read %1</translation>
    </message>
</context>
<context>
    <name>ScalesCli</name>
    <message>
        <source>the module answered &quot;ER&quot;</source>
        <translation>the module answered &quot;ER&quot;</translation>
    </message>
    <message>
        <source>no answer within %1 ms</source>
        <translation>no answer within %1 ms</translation>
    </message>
    <message>
        <source>the port was lost</source>
        <translation>the port was lost</translation>
    </message>
    <message>
        <source>%1 needs a number of seconds above 0, not &apos;%2&apos;</source>
        <translation>%1 needs a number of seconds above 0, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 takes no value</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>no command given</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>unknown command &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 needs its argument %2</source>
        <translation>%1 needs its argument %2</translation>
    </message>
    <message>
        <source>%1 takes no further argument: &apos;%2&apos;</source>
        <translation>%1 takes no further argument: &apos;%2&apos;</translation>
    </message>
    <message>
        <source>--csv and --json exclude each other</source>
        <translation>--csv and --json exclude each other</translation>
    </message>
    <message>
        <source>--csv applies to read, watch and ports</source>
        <translation>--csv applies to read, watch and ports</translation>
    </message>
    <message>
        <source>%1 is an option of read</source>
        <translation>%1 is an option of read</translation>
    </message>
    <message>
        <source>--seconds is an option of watch</source>
        <translation>--seconds is an option of watch</translation>
    </message>
    <message>
        <source>--password-file applies to cal-zero and cal-span</source>
        <translation>--password-file applies to cal-zero and cal-span</translation>
    </message>
    <message>
        <source>--count needs a whole number above 0, not &apos;%1&apos;</source>
        <translation>--count needs a whole number above 0, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Usage: scales-cli [--port PORT] [--baud RATE] [--json|--csv] [-v] COMMAND [ARGUMENT]

Sends the weighing module one command, or reads its weight, on a serial line.
</source>
        <translation>Usage: scales-cli [--port PORT] [--baud RATE] [--json|--csv] [-v] COMMAND [ARGUMENT]

Sends the weighing module one command, or reads its weight, on a serial line.
</translation>
    </message>
    <message>
        <source>Commands (each sends one frame and waits up to 5000 ms for &quot;OK&quot;):
  zero              set zero
  tare              tare
  reset             reset the module
  division N        division value in grams, 1 to 65535
  capacity N        maximum capacity in grams, above 0
  preset 0|1        common division/capacity: 0 is 6/15kg 2/5g, 1 is 15/30kg 5/10g
  filter 0-9        filter level
  protocol 0-16     output protocol (16: read on command)
  cal-zero          zero-point calibration (calibration password)
  cal-span GRAMS    full-span calibration with a test weight (calibration password)
</source>
        <translation>Commands (each sends one frame and waits up to 5000 ms for &quot;OK&quot;):
  zero              set zero
  tare              tare
  reset             reset the module
  division N        division value in grams, 1 to 65535
  capacity N        maximum capacity in grams, above 0
  preset 0|1        common division/capacity: 0 is 6/15kg 2/5g, 1 is 15/30kg 5/10g
  filter 0-9        filter level
  protocol 0-16     output protocol (16: read on command)
  cal-zero          zero-point calibration (calibration password)
  cal-span GRAMS    full-span calibration with a test weight (calibration password)
</translation>
    </message>
    <message>
        <source>Other commands:
  read [--count N] [--timeout S]
                    print N readings (default 1) within S seconds (default 5)
  watch [--seconds S]
                    print readings until S seconds pass or SIGINT (Ctrl+C), then
                    their count, mean, standard deviation, min, max, peak-to-peak
  apply PROFILE     send a calibration profile&apos;s settings in order
  ports             list the serial ports with COM names and USB identities
</source>
        <translation>Other commands:
  read [--count N] [--timeout S]
                    print N readings (default 1) within S seconds (default 5)
  watch [--seconds S]
                    print readings until S seconds pass or SIGINT (Ctrl+C), then
                    their count, mean, standard deviation, min, max, peak-to-peak
  apply PROFILE     send a calibration profile&apos;s settings in order
  ports             list the serial ports with COM names and USB identities
</translation>
    </message>
    <message>
        <source>Options:
  --port PORT       a path, a device name (ttyUSB0) or a COM name (COM33);
                    default: the port saved by the console in iap.ini
  --baud RATE       1200, 4800, 9600, 19200, 38400, 57600 or 115200;
                    default: the console&apos;s, else 9600
  --json            one JSON object per line
  --csv             readings as the weight trend&apos;s CSV lines
  --password-file FILE
                    the calibration password from FILE (mode 0600), not the terminal
  -v, --verbose     every frame and every received chunk on standard error, in hex
  -h, --help        this text
  --version         the version
</source>
        <translation>Options:
  --port PORT       a path, a device name (ttyUSB0) or a COM name (COM33);
                    default: the port saved by the console in iap.ini
  --baud RATE       1200, 4800, 9600, 19200, 38400, 57600 or 115200;
                    default: the console&apos;s, else 9600
  --json            one JSON object per line
  --csv             readings as the weight trend&apos;s CSV lines
  --password-file FILE
                    the calibration password from FILE (mode 0600), not the terminal
  -v, --verbose     every frame and every received chunk on standard error, in hex
  -h, --help        this text
  --version         the version
</translation>
    </message>
    <message>
        <source>Exit status:
  0  done
  1  usage: a bad option, command or value; nothing was sent
  2  the module answered &quot;ER&quot;
  3  no answer within 5000 ms (read: not all readings in time)
  4  the port could not be opened
  5  the port was lost
  6  wrong calibration password, or none typed
</source>
        <translation>Exit status:
  0  done
  1  usage: a bad option, command or value; nothing was sent
  2  the module answered &quot;ER&quot;
  3  no answer within 5000 ms (read: not all readings in time)
  4  the port could not be opened
  5  the port was lost
  6  wrong calibration password, or none typed
</translation>
    </message>
    <message>
        <source>--port needs a port name</source>
        <translation>--port needs a port name</translation>
    </message>
    <message>
        <source>no port: give --port PORT, or open one in the console first (%1)</source>
        <translation>no port: give --port PORT, or open one in the console first (%1)</translation>
    </message>
    <message>
        <source>%1 is not one of the console&apos;s baud rates (1200, 4800, 9600, 19200, 38400, 57600, 115200)</source>
        <translation>%1 is not one of the console&apos;s baud rates (1200, 4800, 9600, 19200, 38400, 57600, 115200)</translation>
    </message>
    <message>
        <source>no calibration password given</source>
        <translation>no calibration password given</translation>
    </message>
    <message>
        <source>apply stopped at %1=%2: %3</source>
        <translation>apply stopped at %1=%2: %3</translation>
    </message>
    <message>
        <source>The filter level must be 0 to 9</source>
        <translation>The filter level must be 0 to 9</translation>
    </message>
    <message>
        <source>Try &apos;scales-cli --help&apos;.</source>
        <translation>Try &apos;scales-cli --help&apos;.</translation>
    </message>
    <message>
        <source>no terminal to ask for the calibration password on: give --password-file FILE</source>
        <translation>no terminal to ask for the calibration password on: give --password-file FILE</translation>
    </message>
    <message>
        <source>cannot read the password file %1: %2</source>
        <translation>cannot read the password file %1: %2</translation>
    </message>
    <message>
        <source>the password file %1 is not a regular file</source>
        <translation>the password file %1 is not a regular file</translation>
    </message>
    <message>
        <source>the password file %1 may be read by others (mode %2): it must have mode 0600</source>
        <translation>the password file %1 may be read by others (mode %2): it must have mode 0600</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no profile name</source>
        <translation>&apos;%1&apos; is no profile name</translation>
    </message>
    <message>
        <source>no profile %1</source>
        <translation>no profile %1</translation>
    </message>
    <message>
        <source>cannot read the profile %1</source>
        <translation>cannot read the profile %1</translation>
    </message>
    <message>
        <source>the profile %1 sets both DIVISION and PRESET; it may set one of them</source>
        <translation>the profile %1 sets both DIVISION and PRESET; it may set one of them</translation>
    </message>
    <message>
        <source>the profile %1 sets none of DIVISION, PRESET, CAPACITY, FILTER, PROTOCOL</source>
        <translation>the profile %1 sets none of DIVISION, PRESET, CAPACITY, FILTER, PROTOCOL</translation>
    </message>
    <message>
        <source>count: %1</source>
        <translation>count: %1</translation>
    </message>
    <message>
        <source>mean: %1</source>
        <translation>mean: %1</translation>
    </message>
    <message>
        <source>std dev: %1</source>
        <translation>std dev: %1</translation>
    </message>
    <message>
        <source>min: %1</source>
        <translation>min: %1</translation>
    </message>
    <message>
        <source>max: %1</source>
        <translation>max: %1</translation>
    </message>
    <message>
        <source>peak-to-peak: %1</source>
        <translation>peak-to-peak: %1</translation>
    </message>
    <message>
        <source>%1 of %2 readings within %3 s</source>
        <translation>%1 of %2 readings within %3 s</translation>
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
