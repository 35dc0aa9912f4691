<?xml version="1.0" encoding="windows-1251"?>
<weather>
  <point>
    <point_name>Москва</point_name>
    <timestep>
      <datetime>2026-12-22 09:00</datetime>
      <cloud_cover>100</cloud_cover>
      <pressure>748</pressure>
      <temperature>-6</temperature>
      <humidity>86</humidity>
      <wind_direction>СЗ</wind_direction>
      <wind_velocity>4</wind_velocity>
      <falls>3</falls>
    </timestep>
    <timestep>
      <datetime>2026-12-22 15:00</datetime>
      <cloud_cover>90</cloud_cover>
      <pressure>747</pressure>
      <temperature>-4</temperature>
      <humidity>80</humidity>
      <wind_direction>С</wind_direction>
      <wind_velocity>5</wind_velocity>
      <falls>3</falls>
    </timestep>
    <timestep>
      <datetime>2026-12-22 21:00</datetime>
      <cloud_cover>60</cloud_cover>
      <pressure>749</pressure>
      <temperature>-8</temperature>
      <humidity>84</humidity>
      <wind_direction>С-З</wind_direction>
      <wind_velocity>3</wind_velocity>
      <falls>0</falls>
    </timestep>
    <timestep>
      <datetime>2026-12-23 03:00</datetime>
      <cloud_cover>20</cloud_cover>
      <pressure>752</pressure>
      <temperature>-12</temperature>
      <humidity>88</humidity>
      <wind_direction>З</wind_direction>
      <wind_velocity>2</wind_velocity>
      <falls>0</falls>
    </timestep>
    <timestep>
      <datetime>2026-12-23 09:00</datetime>
      <cloud_cover>70</cloud_cover>
      <pressure>753</pressure>
      <temperature>-9</temperature>
      <humidity>83</humidity>
      <wind_direction>ЮЗ</wind_direction>
      <wind_velocity>3</wind_velocity>
      <falls>1</falls>
    </timestep>
    <timestep>
      <datetime>2026-12-23 15:00</datetime>
      <cloud_cover>100</cloud_cover>
      <pressure>751</pressure>
      <temperature>-5</temperature>
      <humidity>90</humidity>
      <wind_direction>Ю</wind_direction>
      <wind_velocity>6</wind_velocity>
      <falls>2</falls>
    </timestep>
  </point>
</weather>
